#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/json.h"
#include "services/updater/release_settings.h"

namespace qm {

// The updater's test bed only: the version, endpoint, public key, trusted CA
// and package limit come from "testbed-settings.json" beside the executable,
// so the tests can use a throw-away key and a local HTTPS server without a
// rebuild. The app itself never reads such a file; this executable is never
// installed or packaged.
ReleaseSettings release_settings() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  ReleaseSettings settings{.version = QM_RELEASE_VERSION, .updater = {}};
  settings.updater.target = QM_UPDATER_TARGET;
  std::ifstream file(exe.parent_path() / "testbed-settings.json");
  if (!file) return settings;
  const Json json = Json::parse(file);
  settings.version = json.value("version", settings.version);
  if (json.contains("endpoint")) settings.updater.endpoints.push_back(json["endpoint"].get<std::string>());
  settings.updater.pubkey = json.value("pubkey", std::string());
  settings.updater.ca_file = json.value("ca", std::string());
  settings.updater.max_package_bytes = json.value("maxPackageBytes", std::uint64_t{0});
  return settings;
}

}  // namespace qm
