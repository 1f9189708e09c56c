/*
 * Decides whether a command that came over the bridge may run, and works out the file path its
 * handler gets. Permissions::check judges the caller first, then picks one argument test from the
 * command's table entry; file and backup tests answer a path, the others answer nothing. It
 * refuses by throwing CommandError, so a normal return means the command passed. The free
 * functions hold the rules for addresses, paths and names and keep no state; the object holds just
 * the main window's identity and a reference to the folders.
 */
#include "bridge/permissions.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "bridge/args.h"
#include "core/error.h"

namespace qm {
namespace fs = std::filesystem;
namespace {

// Finds a segment that becomes "." or ".." only once decoded, such as "%2e%2e" in "a/%2e%2e/b". A
// plain ".." is not reported, because decoding leaves it unchanged; the normalisation in
// resolve_document_path deals with it.
bool has_encoded_dot_segment(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    const std::string decoded = percent_decode(segment);
    if (decoded != segment && (decoded == ".." || decoded == ".")) return true;
    start = end + 1;
  }
  return false;
}

// Compares whole path components, not characters: "/home/u/DocumentsOld" is not below
// "/home/u/Documents", although the text starts the same. The folder itself does not count either,
// since at least one component must remain after it.
bool is_below(const fs::path& path, const fs::path& folder) {
  const auto [folder_end, path_it] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end() && path_it != path.end();
}

std::optional<BaseDir> base_dir_option(const Json& options) {
  // contains() has to come before the lookup, because operator[] on a const Json is undefined for
  // a missing key. No options, no key and a null value all mean "no base folder", which matters
  // later only if the path is relative.
  if (!options.is_object() || !options.contains("baseDir") || options["baseDir"].is_null()) {
    return std::nullopt;
  }
  if (!options["baseDir"].is_number_integer()) throw CommandError("baseDir must be a whole number");
  auto base = base_dir_from_code(options["baseDir"].get<long long>());
  if (!base) throw CommandError("unknown baseDir");
  return base;
}

// Invisible or line-breaking characters have no place in an address handed to
// the desktop: a handler may read them as the end of one argument.
bool has_hidden_characters(std::string_view text) {
  // Validation comes first because g_utf8_get_char and g_utf8_next_char are defined for valid
  // UTF-8 only. With an explicit length it also rejects an embedded NUL byte.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) == FALSE) return true;
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    switch (g_unichar_type(g_utf8_get_char(p))) {
      case G_UNICODE_CONTROL:
      case G_UNICODE_FORMAT:
      case G_UNICODE_SPACE_SEPARATOR:
      case G_UNICODE_LINE_SEPARATOR:
      case G_UNICODE_PARAGRAPH_SEPARATOR:
        return true;
      default:
        break;
    }
  }
  return false;
}

// mailto parameters other than these can make a mail program attach files.
void check_mail_parameters(const char* query) {
  if (query == nullptr) return;
  constexpr std::array<std::string_view, 5> kAllowed = {"to", "cc", "bcc", "subject", "body"};
  const std::string_view text(query);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('&', start), text.size());
    const std::string_view pair = text.substr(start, end - start);
    // The query is still encoded here, so the name is decoded and lowercased before the lookup:
    // "%41ttach=x" is judged as "attach" and refused, while "Subject=x" passes. Empty pairs, as in
    // "cc=a&&bcc=b", are skipped.
    std::string name = percent_decode(pair.substr(0, pair.find('=')));
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!pair.empty() && std::ranges::find(kAllowed, name) == kAllowed.end()) {
      throw CommandError("not allowed to open this address: mail parameter '" + name + "'");
    }
    start = end + 1;
  }
}

}  // namespace

std::string checked_open_url(std::string_view url) {
  constexpr std::size_t kMaxLength = 8192;
  if (url.size() > kMaxLength) throw CommandError("not allowed to open this address: longer than 8 KiB");
  if (has_hidden_characters(url)) {
    throw CommandError("not allowed to open this address: control or space characters");
  }
  GError* error = nullptr;
  // G_URI_FLAGS_ENCODED leaves the percent escapes in the parsed parts, which is why the host and
  // the mail parameter names are decoded separately for their checks. The host and path read below
  // point into this object, so it must outlive them.
  const std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
      g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_ENCODED, &error), &g_uri_unref);
  if (!uri) {
    g_clear_error(&error);
    throw CommandError("not allowed to open this address: not a valid URL");
  }
  const std::string scheme = g_uri_get_scheme(uri.get());
  const char* host = g_uri_get_host(uri.get());
  const std::string_view path = g_uri_get_path(uri.get());
  if (scheme == "http" || scheme == "https") {
    // An escape such as "%20" is plain ASCII in the raw address and gets through the first scan,
    // so the host is scanned again in decoded form.
    if (host == nullptr || *host == '\0' || has_hidden_characters(percent_decode(host))) {
      throw CommandError("not allowed to open this address: no valid host");
    }
  } else if (scheme == "mailto" || scheme == "tel") {
    if (host != nullptr || path.empty()) throw CommandError("not allowed to open this address: no recipient");
    if (scheme == "mailto") check_mail_parameters(g_uri_get_query(uri.get()));
  } else {
    throw CommandError("not allowed to open this address: scheme '" + scheme + "'");
  }
  const std::unique_ptr<char, decltype(&g_free)> text(g_uri_to_string(uri.get()), &g_free);
  return text.get();
}

PermissionSet default_permission_set() {
  PermissionSet set;
  set.window_label = "main";
  set.origin = "quillmere://localhost";
  return set;
}

bool is_own_page(std::string_view page_url, std::string_view origin) {
  if (page_url.substr(0, origin.size()) != origin) return false;
  if (page_url.size() == origin.size()) return true;
  const char next = page_url[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

fs::path resolve_document_path(std::string_view path, std::optional<BaseDir> base, const Dirs& dirs) {
  if (path.empty()) throw CommandError("forbidden path: empty");
  // A NUL would end the path early in system calls, so the file opened would differ from the path
  // judged here.
  if (path.find('\0') != std::string_view::npos) throw CommandError("forbidden path: NUL byte");
  if (has_encoded_dot_segment(path)) throw CommandError("forbidden path: encoded dot segment");

  fs::path resolved(path);
  // An absolute path ignores the base folder but still has to pass the Documents check below.
  if (resolved.is_relative()) {
    if (!base) throw CommandError("forbidden path: relative path without baseDir");
    resolved = dirs.resolve(*base) / resolved;
  }
  // Lexical normalisation first, then every existing link is followed, so a link
  // inside Documents that points elsewhere is judged by where it points.
  std::error_code ec;
  fs::path real = fs::weakly_canonical(resolved.lexically_normal(), ec);
  if (ec) throw CommandError("forbidden path: cannot be resolved");
  // Documents may itself be reached through a link, so it is resolved the same way as the file;
  // otherwise the component comparison would set a real path against an unresolved one.
  const fs::path documents = fs::weakly_canonical(dirs.documents(), ec);
  if (ec) throw CommandError("the Documents folder cannot be resolved");
  if (!is_below(real, documents)) {
    throw CommandError("forbidden path: outside the Documents folder");
  }
  // Answers the resolved path that was judged, not the caller's text, so that the handler works on
  // the same location.
  return real;
}

fs::path backup_folder(const Dirs& dirs) { return dirs.app_config() / "backups"; }

bool is_backup_file_name(std::string_view name) {
  constexpr std::size_t kMaxLength = 128;
  if (name.empty() || name.size() > kMaxLength || name.front() == '.') return false;
  // ASCII only, whatever the locale says a letter is.
  return std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

// Only a reference to `dirs` is kept, so it must outlive this object.
Permissions::Permissions(PermissionSet set, const Dirs& dirs) : set_(std::move(set)), dirs_(dirs) {}

std::optional<fs::path> Permissions::check(const CommandEntry* entry, const Request& request,
                                           const Caller& caller) const {
  if (entry == nullptr) throw CommandError(request.command + " not allowed: the command is not granted");
  // The caller is judged before any argument is read, so a foreign page gets the same refusal
  // whatever it sends.
  switch (entry->scope) {
    case Scope::MainWindow:
      if (caller.window_label != set_.window_label || !is_own_page(caller.page_url, set_.origin)) {
        throw CommandError(request.command + " not allowed: only the application's own pages may call it");
      }
      break;
  }
  switch (entry->check) {
    case ArgumentCheck::None:
      return std::nullopt;
    // Called only for its exception: the rewritten address is dropped, and no path is answered
    // because an address has none.
    case ArgumentCheck::OpenAddress:
      (void)checked_open_url(args::string(request.args, "path"));
      return std::nullopt;
    case ArgumentCheck::DocumentPath:
    case ArgumentCheck::DocumentPathHeader:
      return check_file(request, entry->check);
    case ArgumentCheck::BackupName:
    case ArgumentCheck::BackupNameHeader:
      return check_backup_name(request, entry->check);
  }
  return std::nullopt;
}

fs::path Permissions::check_file(const Request& request, ArgumentCheck check) const {
  // write_file carries its path and options as headers beside the raw body.
  if (check == ArgumentCheck::DocumentPathHeader) {
    const auto path = request.headers.find("path");
    if (path == request.headers.end()) throw CommandError("missing header 'path'");
    Json options = Json::object();
    if (const auto it = request.headers.find("options"); it != request.headers.end()) {
      // Parsing with exceptions turned off yields a discarded value on bad text, which becomes a
      // CommandError here instead of a JSON library exception.
      options = Json::parse(it->second, nullptr, false);
      if (options.is_discarded()) throw CommandError("header 'options' is not JSON");
    }
    // The header is decoded exactly once before the path rules run. "%2e%2e" arrives there as ".."
    // and is normalised; "%252e%252e" arrives as "%2e%2e" and is refused as an encoded dot
    // segment.
    return resolve_document_path(percent_decode(path->second), base_dir_option(options), dirs_);
  }
  const std::string path = args::string(request.args, "path");
  const Json options = request.args.value("options", Json::object());
  return resolve_document_path(path, base_dir_option(options), dirs_);
}

fs::path Permissions::check_backup_name(const Request& request, ArgumentCheck check) const {
  std::string name;
  if (check == ArgumentCheck::BackupNameHeader) {
    const auto it = request.headers.find("name");
    if (it == request.headers.end()) throw CommandError("missing header 'name'");
    name = it->second;
  } else {
    name = args::string(request.args, "name");
  }
  // The name is tested as received, without decoding; "%" and "/" are outside the accepted set, so
  // joining it to the folder adds exactly one component.
  if (!is_backup_file_name(name)) throw CommandError("forbidden backup name: not a plain file name");
  return backup_folder(dirs_) / name;
}

}  // namespace qm
