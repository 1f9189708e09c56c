/*
 * Finds, downloads and installs a newer release of the application on the page's command. A check
 * asks the configured endpoints in turn for a release manifest and, if its version is newer, keeps
 * the package address, signature and fetch options as a resource whose id goes back to the page.
 * Download and install start from that id, and install proves the signature and the signed version
 * before it replaces the application folder. The maps updates_ and downloads_, guarded by mutex_,
 * tell which ids belong to this service, while install_mutex_ covers the swap.
 */
#include "services/updater/updater_service.h"

#include <strings.h>

#include <iostream>
#include <sstream>

#include "bridge/args.h"
#include "bridge/channel.h"
#include "core/error.h"
#include "services/updater/fetch.h"
#include "services/updater/minisign.h"
#include "services/updater/release_settings.h"
#include "services/updater/version.h"

namespace qm {
namespace fs = std::filesystem;
using updater::Version;

// What one successful check settled. A later download uses the address and options stored here, so
// the page can't change them between the two commands.
struct UpdaterService::Update {
  std::string version;  // as offered, without leading "v"
  std::string url;
  std::string signature;
  updater::FetchOptions options;
};

// Keeps the update it was fetched for beside the bytes, so that install can refuse bytes that
// belong to a different update.
struct UpdaterService::Download {
  std::shared_ptr<Update> update;
  Bytes bytes;
};

namespace {

// Shifting by 20 counts in MiB: manifests may take 1 MiB (1048576 bytes) and packages 256 MiB
// unless the configuration sets its own limit.
constexpr std::uint64_t kMaxManifestBytes = std::uint64_t{1} << 20;
constexpr std::uint64_t kDefaultMaxPackage = std::uint64_t{256} << 20;

std::string user_agent(const std::string& version) { return "quillmere-updater/" + version; }

void replace_all(std::string& text, std::string_view from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again and the loop ends. The searched text must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// "{{current_version}}", "{{target}}", "{{arch}}", also percent-encoded.
std::string substituted(std::string url, const std::string& version, const std::string& target) {
  std::string encoded_version = version;
  // A plus sign in a query is commonly read as a space, so version "1.2.3+4" goes into the address
  // as "1.2.3%2B4".
  replace_all(encoded_version, "+", "%2B");
  // The target splits at its first hyphen: "linux-x86_64" gives "linux" and "x86_64". Without a
  // hyphen the whole text is the system and the architecture is empty.
  const auto dash = target.find('-');
  const std::string os = target.substr(0, dash);
  const std::string arch = dash == std::string::npos ? "" : target.substr(dash + 1);
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"current_version", encoded_version},
                                    {"target", os},
                                    {"arch", arch}}) {
    replace_all(url, "{{" + name + "}}", value);
    // Opening and closing braces may differ in hex case, so all four combinations are tried for
    // each name.
    for (const char* open : {"%7B%7B", "%7b%7b"}) {
      for (const char* close : {"%7D%7D", "%7d%7d"}) replace_all(url, open + name + close, value);
    }
  }
  return url;
}

// Request headers from the caller: an object or an array of [name, value].
updater::FetchOptions options_from(const Json& args, const std::string& version, const char* accept) {
  updater::FetchOptions options;
  bool has_accept = false;
  // Shared by both header forms, so each gets the same type check and the same search for an
  // Accept header, whose name is compared without regard to case.
  const auto add = [&](const Json& name, const Json& value) {
    if (!name.is_string() || !value.is_string()) throw CommandError("headers must be names and texts");
    if (strcasecmp(name.get<std::string>().c_str(), "accept") == 0) has_accept = true;
    options.headers.emplace_back(name.get<std::string>(), value.get<std::string>());
  };
  if (args.is_object() && args.contains("headers") && !args["headers"].is_null()) {
    const Json& headers = args["headers"];
    if (headers.is_object()) {
      for (const auto& [name, value] : headers.items()) add(name, value);
    } else if (headers.is_array()) {
      for (const Json& pair : headers) {
        if (!pair.is_array() || pair.size() != 2) throw CommandError("headers must be name–value pairs");
        add(pair[0], pair[1]);
      }
    } else {
      throw CommandError("argument 'headers' must be an object or a list of pairs");
    }
  }
  // The default applies only if the caller sent no Accept header of any spelling; the User-Agent
  // is added in either case.
  if (!has_accept) options.headers.emplace_back("Accept", accept);
  options.headers.emplace_back("User-Agent", user_agent(version));
  if (args.is_object() && args.contains("timeout") && !args["timeout"].is_null()) {
    options.timeout_ms = static_cast<long>(args::integer(args, "timeout"));
  }
  options.proxy = args::optional_string(args, "proxy");
  return options;
}

// A missing key and a null both give empty text, while a value of another type throws. Callers can
// thus treat empty as "not given".
std::string optional_text(const Json& manifest, const char* key) {
  if (!manifest.contains(key) || manifest[key].is_null()) return {};
  if (!manifest[key].is_string()) throw std::invalid_argument(std::string("'") + key + "' is not text");
  return manifest[key].get<std::string>();
}

struct Manifest {
  Version version;
  std::string version_text;
  Json raw;
};

// Parses and checks a whole release before check() relies on it. Each failure, including the
// parser's own, is thrown as a standard exception, which lets check() move on to the next
// endpoint. The notes and date are read here just for their type check, so reading them again for
// the reply can't throw.
Manifest read_manifest(const Bytes& body) {
  Json raw = Json::parse(body.begin(), body.end());
  if (!raw.is_object()) throw std::invalid_argument("the release is not a JSON object");
  std::string text = optional_text(raw, "version");
  // The version may stand under "name" instead; an empty "version" counts as missing.
  if (text.empty()) text = optional_text(raw, "name");
  const auto version = Version::parse(text);
  if (!version) throw std::invalid_argument("'" + text + "' is not a semantic version");
  const bool has_platforms = raw.contains("platforms") && raw["platforms"].is_object();
  if (!has_platforms && (optional_text(raw, "url").empty() || optional_text(raw, "signature").empty())) {
    throw std::invalid_argument("the release has neither 'platforms' nor 'url' and 'signature'");
  }
  (void)optional_text(raw, "notes");
  (void)optional_text(raw, "pub_date");
  // The text is rebuilt from the parsed version, so "v1.2.3" is kept as "1.2.3". It must be made
  // before raw is moved, but does not depend on it.
  return {*version, version->text(), std::move(raw)};
}

// The signed trusted comment names the version the package was made for.
std::optional<std::string> signed_version(const std::string& trusted_comment) {
  std::istringstream words(trusted_comment);
  for (std::string word; words >> word;) {
    // The prefix "version:" is 8 characters long, so "version:1.4.0" yields "1.4.0". The first
    // matching word wins, and words are separated by whitespace.
    if (word.starts_with("version:")) return word.substr(8);
  }
  return std::nullopt;
}

Json nullable(const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); }

}  // namespace

// Throws at the first endpoint that isn't HTTPS. An empty list passes here and is reported by
// check() when the page asks for an update.
void check_updater_config(const UpdaterConfig& config) {
  for (const auto& endpoint : config.endpoints) {
    if (!updater::is_https(endpoint)) throw std::invalid_argument("the update endpoint is not HTTPS: " + endpoint);
  }
}

UpdaterService::UpdaterService(UpdaterConfig config, std::string current_version, ResourceTable& resources,
                               UpdaterSite site)
    : config_(std::move(config)),
      current_version_(std::move(current_version)),
      resources_(resources),
      site_(std::move(site)) {
  // Zero stands for "not configured"; without this the limit passed to the package fetch would be
  // zero.
  if (config_.max_package_bytes == 0) config_.max_package_bytes = kDefaultMaxPackage;
}

// Files owned by the system's package manager must be replaced by it, or its records would no
// longer match the disk. Both check() and install() call this, so an installation of that kind is
// turned away before the network is used and again before a swap.
void UpdaterService::refuse_system_package() {
  if (updater::owned_by_system_package(site_.installation().executable, site_.dpkg_info)) {
    throw CommandError(
        "Esta instalación de Quillmere la actualiza el gestor de paquetes del sistema; usa ese programa para "
        "actualizarla.");
  }
}

// Answers null when there is nothing newer, and otherwise the release details with a resource id.
// Endpoints are tried in order until one gives a readable manifest or answers 204.
Reply UpdaterService::check(const Invocation& call) {
  const Json& args = call.request.args;
  refuse_system_package();
  if (config_.endpoints.empty()) throw CommandError("Updater does not have any endpoints set.");
  const std::string target = args::optional_string(args, "target").value_or(config_.target);

  updater::FetchOptions options = options_from(args, current_version_, "application/json");
  options.ca_file = config_.ca_file;
  options.max_bytes = kMaxManifestBytes;

  std::optional<Manifest> manifest;
  std::optional<std::string> remembered;
  for (const auto& endpoint : config_.endpoints) {
    updater::FetchResult answer;
    try {
      answer = updater::fetch(substituted(endpoint, current_version_, target), options);
    } catch (const CommandError& e) {
      // An error is remembered, not thrown, because a later endpoint may still answer. If the
      // first is unreachable and the second gives a good manifest, the error is cleared; if the
      // second answers 500, the first one's error is what the caller sees.
      remembered = e.what();
      continue;
    }
    // 204 means there is no update, and it ends the search even if further endpoints are
    // configured.
    if (answer.status == 204) {
      std::cerr << "update endpoint returned 204 No Content\n";
      return Json(nullptr);
    }
    if (answer.status < 200 || answer.status > 299) {
      std::cerr << "update endpoint did not respond with a successful status code\n";
      continue;
    }
    try {
      manifest = read_manifest(answer.body);
      remembered.reset();
      break;
    } catch (const std::exception& e) {
      std::cerr << "failed to deserialize update response: " << e.what() << '\n';
      remembered = std::string("failed to deserialize update response: ") + e.what();
    }
  }
  if (remembered) throw CommandError(*remembered);
  if (!manifest) throw CommandError("Could not fetch a valid release JSON from the remote");

  const auto current = Version::parse(current_version_);
  if (!current) throw CommandError("the running version is not a semantic version");
  // Equal or older is "no update", not an error. Build metadata counts in this comparison, so
  // 1.2.3+2 is offered to a running 1.2.3+1.
  if (updater::compare(manifest->version, *current) <= 0) return Json(nullptr);

  const Json& raw = manifest->raw;
  auto update = std::make_shared<Update>();
  update->version = manifest->version_text;
  // With a "platforms" object the package comes from the target's entry, and a missing entry is an
  // error even if the top level has its own address. Otherwise the top level describes the
  // package.
  const Json* source = &raw;
  if (raw.contains("platforms") && raw["platforms"].is_object()) {
    if (!raw["platforms"].contains(target)) {
      throw CommandError("the platform `" + target + "` was not found in the response `platforms` object");
    }
    source = &raw["platforms"][target];
  }
  if (!source->is_object() || !(*source).contains("url") || !(*source)["url"].is_string() ||
      !(*source).contains("signature") || !(*source)["signature"].is_string()) {
    throw CommandError("the release names no package and signature for `" + target + "`");
  }
  update->url = (*source)["url"].get<std::string>();
  update->signature = (*source)["signature"].get<std::string>();
  if (!updater::is_https(update->url)) throw CommandError("update addresses must use HTTPS: " + update->url);
  // Built again from the same arguments, so the caller's headers, timeout and proxy also apply to
  // the package, with a different default Accept and the larger size limit.
  update->options = options_from(args, current_version_, "application/octet-stream");
  update->options.ca_file = config_.ca_file;
  update->options.max_bytes = config_.max_package_bytes;

  const std::uint32_t rid = resources_.add(update);
  {
    const std::lock_guard lock(mutex_);
    // Entries whose update no longer exists are swept on each new one, so the map doesn't grow
    // with every check.
    std::erase_if(updates_, [](const auto& item) { return item.second.expired(); });
    updates_[rid] = update;
  }
  return Json{{"rid", rid},
              {"currentVersion", current_version_},
              {"version", update->version},
              {"date", nullable(optional_text(raw, "pub_date"))},
              {"body", nullable(optional_text(raw, "notes"))},
              {"rawJson", raw}};
}

std::shared_ptr<UpdaterService::Update> UpdaterService::find_update(const Json& args, const char* key) {
  const long long rid = args::integer(args, key);
  const std::lock_guard lock(mutex_);
  // The range is tested before the cast, which would otherwise wrap: 4294967297 would become id 1
  // and find someone else's update.
  const auto it = rid < 0 || rid > UINT32_MAX ? updates_.end() : updates_.find(static_cast<std::uint32_t>(rid));
  auto update = it == updates_.end() ? nullptr : it->second.lock();
  // Closed in the resource table means gone, even if a download still holds it.
  if (!update || resources_.get<void>(static_cast<std::uint32_t>(rid)) != update) {
    throw CommandError("unknown resource id");
  }
  return update;
}

// Fetches the package into memory and reports progress to the page. The channel reference is read
// first, so a bad one fails before any request is sent. Nothing is verified here; that is left to
// install().
std::shared_ptr<UpdaterService::Download> UpdaterService::download(const Invocation& call,
                                                                   const std::shared_ptr<Update>& update) {
  Channel events(args::string(call.request.args, "onEvent"), call.channels);
  // The page's channel ends however the download ends.
  const std::unique_ptr<Channel, void (*)(Channel*)> closer(&events, [](Channel* c) { c->close(); });

  updater::FetchListener listener{
      .started =
          [&events](std::optional<std::uint64_t> length) {
            Json data = Json::object();
            if (length) data["contentLength"] = *length;
            events.send(Json{{"event", "Started"}, {"data", data}});
          },
      .chunk = [&events](std::size_t length) {
        events.send(Json{{"event", "Progress"}, {"data", {{"chunkLength", length}}}});
      }};
  updater::FetchResult answer = updater::fetch(update->url, update->options, listener);
  if (answer.status < 200 || answer.status > 299) {
    throw CommandError("Download request failed with status: " + std::to_string(answer.status));
  }
  // Sent after the status check, so a page that sees "Finished" has a successful response, while a
  // failed download just ends the channel.
  events.send(Json{{"event", "Finished"}});
  // The body is moved, not copied, as it may be hundreds of megabytes.
  return std::make_shared<Download>(Download{update, std::move(answer.body)});
}

// The order matters: signature first, then the version inside the signed comment, then the
// comparison with the running version, and the folder last. Each failure throws before anything on
// disk is changed.
void UpdaterService::install(const Update& update, const Download& download) {
  refuse_system_package();
  // Nothing is unpacked before the package, and the version it was signed
  // for, are proven.
  const std::string trusted = updater::verify_minisign(config_.pubkey, update.signature, download.bytes);
  const auto signed_text = signed_version(trusted);
  const auto signed_v = signed_text ? Version::parse(*signed_text) : std::nullopt;
  if (!signed_v) throw CommandError("the update's signature does not name the version it was made for");
  const auto offered = Version::parse(update.version);
  // The texts are compared too because the ordering ignores leading zeros in build numbers:
  // 1.2.3+01 and 1.2.3+1 compare as equal but are different texts.
  if (!offered || updater::compare(*signed_v, *offered) != 0 || signed_v->text() != offered->text()) {
    throw CommandError("the update package was signed for version " + signed_v->text() + ", not " +
                       update.version + "; refused");
  }
  const auto current = Version::parse(current_version_);
  if (!current || updater::compare(*signed_v, *current) <= 0) {
    throw CommandError("the update package (version " + signed_v->text() + ") is not newer than the running " +
                       current_version_ + "; refused");
  }
  // Held from finding the folder to the end of the swap, so a second install waits and then looks
  // at the folder as the first one left it.
  const std::lock_guard lock(install_mutex_);
  const updater::Installation installation = site_.installation();
  std::error_code ec;
  // The error code overload turns an unreadable path into false, so that case gets the same
  // explanation as a missing marker.
  if (!fs::is_regular_file(installation.folder / updater::kAppFolderMarker, ec)) {
    throw CommandError("this copy of Quillmere runs from " + installation.folder.string() +
                       ", which is not an installed application folder; install it with `make install` to update "
                       "it");
  }
  updater::install_package(download.bytes, installation.folder, site_.privileged);
}

// The handlers capture this, so the service must outlive the entries it returns.
std::vector<CommandEntry> UpdaterService::commands() {
  return {
      {.name = "plugin:updater|check", .handler = [this](const Invocation& call) { return check(call); }},
      {.name = "plugin:updater|download_and_install",
       .handler = [this](const Invocation& call) -> Reply {
         const auto update = find_update(call.request.args, "rid");
         // The temporary returned by download() lives until the whole statement ends, so the bytes
         // stay valid while install() reads them.
         install(*update, *download(call, update));
         return Json(nullptr);
       }},
      {.name = "plugin:updater|download",
       .handler = [this](const Invocation& call) -> Reply {
         auto fetched = download(call, find_update(call.request.args, "rid"));
         const std::uint32_t rid = resources_.add(fetched);
         const std::lock_guard lock(mutex_);
         std::erase_if(downloads_, [](const auto& item) { return item.second.expired(); });
         downloads_[rid] = fetched;
         return Json(rid);
       }},
      {.name = "plugin:updater|install",
       .handler = [this](const Invocation& call) -> Reply {
         const auto update = find_update(call.request.args, "updateRid");
         const long long rid = args::integer(call.request.args, "bytesRid");
         // A strong pointer taken under the lock keeps the bytes alive through the install, even
         // if the page closes the resource meanwhile.
         std::shared_ptr<Download> fetched;
         {
           const std::lock_guard lock(mutex_);
           const auto it =
               rid < 0 || rid > UINT32_MAX ? downloads_.end() : downloads_.find(static_cast<std::uint32_t>(rid));
           if (it != downloads_.end()) fetched = it->second.lock();
         }
         // The id must be one of this service's downloads, still be open in the resource table,
         // and have been fetched for this very update.
         if (!fetched || resources_.get<void>(static_cast<std::uint32_t>(rid)) != fetched ||
             fetched->update != update) {
           throw CommandError("unknown resource id");
         }
         install(*update, *fetched);
         return Json(nullptr);
       }},
  };
}

}  // namespace qm
