#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The fixed facts about the application that services and the platform are
// built from. They live below app/ so neither has to include the start-up code.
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
  std::vector<std::string> endpoints{};
  std::string pubkey{};
  std::string target{};                 // "linux-x86_64": the system, a hyphen, the processor
  std::uint64_t max_package_bytes = 0;  // larger update packages are refused
  std::string ca_file{};                // test builds only: the one CA trusted; empty = the system's
};

inline constexpr std::string_view kScheme = "quillmere";
inline constexpr std::string_view kSchemeHost = "localhost";

}  // namespace qm
