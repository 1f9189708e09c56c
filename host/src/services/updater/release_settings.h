#pragma once

#include <string>

#include "core/identity.h"

namespace qm {

// The values a release build fixes: its version and the updater's endpoint,
// public key and target. Defined once per executable: the app takes them from
// the build configuration.
struct ReleaseSettings {
  std::string version;
  UpdaterConfig updater;
};

ReleaseSettings release_settings();

// Throws std::invalid_argument when a configured endpoint is not HTTPS.
void check_updater_config(const UpdaterConfig& config);

}  // namespace qm
