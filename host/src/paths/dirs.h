#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qm {

// Base directory codes shared by the path service and the file service.
enum class BaseDir : int {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

std::optional<BaseDir> base_dir_from_code(long long code);

// The current user's folders, read from the environment (HOME, XDG_*) and the
// XDG user-dirs file each time they are asked for, so tests can move HOME.
class Dirs {
 public:
  using Getenv = std::function<std::optional<std::string>(const std::string&)>;

  explicit Dirs(std::string identifier, Getenv getenv = process_getenv);

  // Throws CommandError when the folder is unknown for this user.
  [[nodiscard]] std::filesystem::path resolve(BaseDir dir) const;

  [[nodiscard]] std::filesystem::path home() const;
  [[nodiscard]] std::filesystem::path documents() const { return resolve(BaseDir::Document); }
  [[nodiscard]] std::filesystem::path downloads() const { return resolve(BaseDir::Download); }
  [[nodiscard]] std::filesystem::path app_config() const { return resolve(BaseDir::AppConfig); }

  static std::optional<std::string> process_getenv(const std::string& name);

 private:
  [[nodiscard]] std::filesystem::path xdg_base(const char* variable, const char* fallback) const;
  [[nodiscard]] std::filesystem::path user_dir(const char* key, const char* fallback) const;

  std::string identifier_;
  Getenv getenv_;
};

}  // namespace qm
