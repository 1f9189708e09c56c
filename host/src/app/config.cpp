/*
 * Puts together the application's settings from the release settings and values fixed here, and
 * throws instead of returning a configuration whose version is not semantic.
 */
#include "app/config.h"

#include <regex>
#include <stdexcept>

#include "services/updater/release_settings.h"

namespace qm {

bool is_semantic_version(std::string_view text) {
  // Static, so the pattern is compiled once, on the first call. The three numbers refuse leading
  // zeros: "1.2.0" passes, "1.02.0" does not.
  static const std::regex kSemver(
      R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?(\+[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?$)");
  return std::regex_match(text.begin(), text.end(), kSemver);
}

AppConfig build_config() {
  AppConfig config;
  const ReleaseSettings release = release_settings();
  config.identity = {"quillmere", release.version, "com.quillmere.app"};
  if (!is_semantic_version(config.identity.version)) {
    throw std::runtime_error("the application version is not a semantic version");
  }
  config.window = {"main", "Quillmere", 800.0, 600.0, "index.html"};
  config.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                  "icons/icon.ico"};
  check_updater_config(release.updater);
  config.updater = release.updater;
  config.permissions = default_permission_set();
  config.bundle = app_bundle_entries();
  return config;
}

}  // namespace qm
