#include "services/updater/release_settings.h"

namespace qm {

// Set by the build (CMake cache values QM_VERSION, QM_UPDATER_ENDPOINT,
// QM_UPDATER_PUBKEY); an empty endpoint means no update endpoint.
ReleaseSettings release_settings() {
  ReleaseSettings settings{.version = QM_RELEASE_VERSION, .updater = {}};
  if (const std::string endpoint = QM_UPDATER_ENDPOINT; !endpoint.empty()) {
    settings.updater.endpoints.push_back(endpoint);
  }
  settings.updater.pubkey = QM_UPDATER_PUBKEY;
  settings.updater.target = QM_UPDATER_TARGET;
  return settings;
}

}  // namespace qm
