#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qm {

// One process per library: an exclusive lock on a file in the library's
// configuration folder, held for as long as this object lives. The kernel
// drops it when the process ends, however it ends, and when it replaces
// itself (restart), so a lock is never left stale.
class InstanceLock {
 public:
  enum class State {
    Held,           // this process has the library
    HeldElsewhere,  // another process has it open
    Unavailable,    // the lock file cannot be made or locked; see problem()
  };

  // Tries once, without waiting.
  explicit InstanceLock(const std::filesystem::path& file);
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  InstanceLock(InstanceLock&&) = delete;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] const std::string& problem() const { return problem_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
  std::string problem_;
};

// The name a library's process answers to on the desktop's message bus: the
// application identifier and a digest of the library's configuration folder,
// so two libraries (two homes) are two instances.
std::string library_instance_id(std::string_view identifier, const std::filesystem::path& config_folder);

}  // namespace qm
