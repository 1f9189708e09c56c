#pragma once

#include <string>
#include <vector>

#include "bridge/permissions.h"
#include "bundle/bundle.h"

namespace qm {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct WindowConfig {
  std::string label;
  std::string title;
  double width = 0;
  double height = 0;
  std::string url;  // bundle page loaded at start
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;
};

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

inline constexpr std::string_view kScheme = "quillmere";
inline constexpr std::string_view kSchemeHost = "localhost";

}  // namespace qm
