/*
 * Takes an exclusive flock on a library's lock file and derives a stable name from the library's
 * folder. The constructor does all the locking; fd_ stays open only while the lock is held, and
 * closing it in the destructor releases the lock.
 */
#include "paths/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace qm {
namespace fs = std::filesystem;

InstanceLock::InstanceLock(const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // O_CLOEXEC: a restart replaces the process image, and the new image must
  // find the library free rather than locked by its former self.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    problem_ = "cannot open the lock file " + file.string() + ": " + std::generic_category().message(errno);
    return;
  }
  int rc = 0;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    state_ = State::Held;
    return;
  }
  // Saved first, because close() may overwrite errno.
  const int error = errno;
  ::close(fd_);
  fd_ = -1;
  if (error == EWOULDBLOCK) {
    state_ = State::HeldElsewhere;
  } else {
    problem_ = "cannot lock " + file.string() + ": " + std::generic_category().message(error);
  }
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string library_instance_id(std::string_view identifier, const fs::path& config_folder) {
  std::error_code ec;
  // Resolves links and dot segments so that different spellings of one folder share a digest; the
  // folder need not exist yet.
  fs::path folder = fs::weakly_canonical(config_folder, ec);
  if (ec) folder = config_folder.lexically_normal();
  // FNV-1a: short, stable across runs and builds.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : folder.string()) {
    hash = (hash ^ c) * 0x100000001b3ULL;
  }
  constexpr const char* kDigits = "0123456789abcdef";
  std::string digest(16, '0');
  // Fills from the last digit backwards, lowest four bits first: a hash of 0x1f gives fourteen
  // zeros, then "1f".
  for (auto it = digest.rbegin(); it != digest.rend(); ++it, hash >>= 4) *it = kDigits[hash & 0xF];
  return std::string(identifier) + ".library_" + digest;
}

}  // namespace qm
