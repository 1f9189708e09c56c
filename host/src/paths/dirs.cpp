/*
 * Turns base directory codes into paths for the current user. resolve() maps a code to an XDG base
 * folder, to an entry of user-dirs.dirs or to a path of its own, and builds the application's
 * folders by resolving a general one and adding the identifier. Environment variables are read
 * through getenv_ and nothing is cached, so a changed variable counts from the next call. Paths
 * are only computed here; no folder is created.
 */
#include "paths/dirs.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "core/error.h"

namespace qm {
namespace fs = std::filesystem;

// The range check relies on the codes running without gaps from Audio (1) to Template (23): 0 and
// 24 both give nullopt.
std::optional<BaseDir> base_dir_from_code(long long code) {
  if (code < static_cast<int>(BaseDir::Audio) || code > static_cast<int>(BaseDir::Template)) {
    return std::nullopt;
  }
  return static_cast<BaseDir>(code);
}

Dirs::Dirs(std::string identifier, Getenv getenv)
    : identifier_(std::move(identifier)), getenv_(std::move(getenv)) {}

std::optional<std::string> Dirs::process_getenv(const std::string& name) {
  const char* value = std::getenv(name.c_str());  // NOLINT(concurrency-mt-unsafe): read only
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

fs::path Dirs::home() const {
  const auto home = getenv_("HOME");
  if (!home || home->empty()) throw CommandError("the home folder is unknown (HOME is not set)");
  return *home;
}

// HOME is needed only for the fallback, so an absolute value in the variable works even when HOME
// is unset.
fs::path Dirs::xdg_base(const char* variable, const char* fallback) const {
  const auto value = getenv_(variable);
  // The XDG rules ignore relative values.
  if (value && !value->empty() && (*value)[0] == '/') return *value;
  return home() / fallback;
}

// Reads XDG_<key>_DIR from user-dirs.dirs; values are "$HOME/..." or absolute.
fs::path Dirs::user_dir(const char* key, const char* fallback) const {
  // If the file cannot be opened, the loop reads no lines and the fallback is used.
  std::ifstream file(xdg_base("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs");
  const std::string prefix = std::string("XDG_") + key + "_DIR=\"";
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    const auto end = line.rfind('"');
    // When the opening quote is the only one, rfind finds it at prefix.size() - 1; skipping the
    // line keeps the length below from wrapping around.
    if (end == std::string::npos || end < prefix.size()) continue;
    const std::string value = line.substr(prefix.size(), end - prefix.size());
    constexpr std::string_view kHome = "$HOME";
    if (value.rfind(kHome, 0) == 0) {
      const std::string rest = value.substr(kHome.size());
      if (rest.empty() || rest == "/") continue;  // a folder equal to HOME means "disabled"
      // The leading slash must go, because joining an absolute path would replace home:
      // "$HOME/Music" leaves "/Music", which is joined as "Music".
      return home() / rest.substr(rest[0] == '/' ? 1 : 0);
    }
    if (!value.empty() && value[0] == '/') return value;
  }
  return home() / fallback;
}

fs::path Dirs::resolve(BaseDir dir) const {
  switch (dir) {
    case BaseDir::Audio:
      return user_dir("MUSIC", "Music");
    case BaseDir::Cache:
      return xdg_base("XDG_CACHE_HOME", ".cache");
    case BaseDir::Config:
      return xdg_base("XDG_CONFIG_HOME", ".config");
    case BaseDir::Data:
    case BaseDir::LocalData:
      return xdg_base("XDG_DATA_HOME", ".local/share");
    case BaseDir::Document:
      return user_dir("DOCUMENTS", "Documents");
    case BaseDir::Download:
      return user_dir("DOWNLOAD", "Downloads");
    case BaseDir::Picture:
      return user_dir("PICTURES", "Pictures");
    case BaseDir::Public:
      return user_dir("PUBLICSHARE", "Public");
    case BaseDir::Video:
      return user_dir("VIDEOS", "Videos");
    case BaseDir::Resource:
    case BaseDir::Executable: {
      std::error_code ec;
      // The error_code overload lets a failure surface as CommandError instead of
      // filesystem_error.
      const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
      if (ec) throw CommandError("the executable's folder is unknown");
      return exe.parent_path();
    }
    case BaseDir::Temp: {
      const auto tmp = getenv_("TMPDIR");
      return (tmp && !tmp->empty()) ? fs::path(*tmp) : fs::path("/tmp");
    }
    case BaseDir::AppConfig:
      return resolve(BaseDir::Config) / identifier_;
    case BaseDir::AppData:
    case BaseDir::AppLocalData:
      return resolve(BaseDir::Data) / identifier_;
    case BaseDir::AppCache:
      return resolve(BaseDir::Cache) / identifier_;
    case BaseDir::AppLog:
      return resolve(BaseDir::Data) / identifier_ / "logs";
    case BaseDir::Desktop:
      return user_dir("DESKTOP", "Desktop");
    case BaseDir::Font:
      return resolve(BaseDir::Data) / "fonts";
    case BaseDir::Home:
      return home();
    case BaseDir::Runtime: {
      const auto runtime = getenv_("XDG_RUNTIME_DIR");
      if (!runtime || runtime->empty()) throw CommandError("the runtime folder is unknown");
      return *runtime;
    }
    case BaseDir::Template:
      return user_dir("TEMPLATES", "Templates");
  }
  // Reached only by a BaseDir cast from a number that matches no case.
  throw CommandError("unknown base directory");
}

}  // namespace qm
