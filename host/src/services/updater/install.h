#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/bytes.h"

namespace qm::updater {

// The file that marks an installed application folder (the folder the updater
// replaces). A build folder has none, so it is never replaced.
inline constexpr const char* kAppFolderMarker = ".app-folder";

// The installation the running executable belongs to.
struct Installation {
  std::filesystem::path executable;  // with links resolved
  std::filesystem::path folder;      // the application folder holding it
};

// Where the running executable lies.
Installation running_installation();

// True when a Debian package lists `file` (dpkg's file lists in `dpkg_info`):
// then the system's package manager owns it and the updater leaves it alone.
bool owned_by_system_package(const std::filesystem::path& file,
                             const std::filesystem::path& dpkg_info = "/var/lib/dpkg/info");

// Runs the privileged move: a program run as administrator that replaces
// `folder` with `unpacked` and keeps the old one on failure. Answers true on
// success; false when it could not run or the person cancelled.
using PrivilegedMove = std::function<bool(const std::filesystem::path& unpacked, const std::filesystem::path& folder)>;

// The default privileged move through pkexec (polkit asks for the password).
bool move_with_pkexec(const std::filesystem::path& unpacked, const std::filesystem::path& folder);

// Unpacks `package` next to `folder` and swaps it in; on any failure the old
// folder is put back and every temporary folder removed. A parent folder the
// user may not write to goes through `privileged`. Throws CommandError.
void install_package(const Bytes& package, const std::filesystem::path& folder,
                     const PrivilegedMove& privileged = move_with_pkexec);

}  // namespace qm::updater
