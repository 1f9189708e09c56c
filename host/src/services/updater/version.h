#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::updater {

// A semantic version: major.minor.patch, optional pre-release identifiers and
// optional build metadata.
struct Version {
  unsigned long long major = 0;
  unsigned long long minor = 0;
  unsigned long long patch = 0;
  std::vector<std::string> pre;
  std::vector<std::string> build;

  // "1.2.3", "v1.2.3-beta.1+exp.sha" (leading "v"s are ignored); nullopt when malformed.
  static std::optional<Version> parse(std::string_view text);
  [[nodiscard]] std::string text() const;
};

// <0, 0 or >0. Numbers first, then pre-release (a version with one is lower than
// the same version without; numeric identifiers compare as numbers and below
// alphanumeric ones; a shorter list of equal identifiers is lower), then build
// metadata compared the same way.
int compare(const Version& a, const Version& b);

}  // namespace qm::updater
