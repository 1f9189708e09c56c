#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>

#include "bridge/service.h"
#include "paths/dirs.h"

namespace qm {

// "plugin:fs|…": files below the Documents folder, and the automatic
// backups: list, read, write and remove of plain file names in the
// "backups" folder inside the configuration folder, nothing else there. The
// permission check has judged the path, but the folders may change after it:
// every operation walks from a descriptor of its base folder and refuses a
// link at any step, so nothing outside is ever read or written. Writes go to
// a temporary file that replaces the target in one rename.
class FileService final : public Service {
 public:
  // One command holds the whole file in memory, in the host and again in the
  // web process; this bounds what a single read or write can make both hold.
  // The pictures the program keeps are far smaller.
  static constexpr std::size_t kMaxFileBytes = std::size_t{256} * 1024 * 1024;

  // How folders are walked: one openat2 call that the kernel confines below
  // the Documents folder, or (kernels before 5.6) one openat per folder.
  enum class Walk { Openat2, PerFolder };

  explicit FileService(const Dirs& dirs, Walk walk = Walk::Openat2);

  [[nodiscard]] std::string_view name() const override { return "fs"; }
  std::vector<CommandEntry> commands() override;

 private:
  static constexpr const char* kBackupFolder = "backups";

  // The base folder and a checked path relative to it.
  struct Target {
    std::filesystem::path base;  // Documents, or the configuration folder
    std::filesystem::path relative;
  };
  [[nodiscard]] Target target(const Invocation& call) const;
  [[nodiscard]] Target backup_target(const Invocation& call) const;
  [[nodiscard]] Target backup_base() const;

  const Dirs& dirs_;
  std::atomic<Walk> walk_;  // falls back for good on a kernel without openat2
};

}  // namespace qm
