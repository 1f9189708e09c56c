#pragma once

#include <string>
#include <vector>

#include "bridge/permissions.h"
#include "bundle/bundle.h"
#include "core/identity.h"

namespace qm {

struct AppConfig {
  Identity identity;
  WindowConfig window;
  std::vector<std::string> icons;
  UpdaterConfig updater;
  PermissionSet permissions;
  std::span<const BundleEntry> bundle;
};

// Throws when a fixed value is malformed (a version that is not semantic).
AppConfig build_config();

// "1.2.3", "1.2.3-beta.1", "1.2.3+build" → true.
bool is_semantic_version(std::string_view text);

}  // namespace qm
