/*
 * Finds the folder of the running application and replaces it with a newly unpacked version.
 * install_package unpacks into a temporary folder, renames the installed folder aside and renames
 * the new one into its place, trying to undo the first rename if the second fails. Where
 * permissions stand in the way, it passes the unpacked folder to a privileged move instead, by
 * default a shell script started through pkexec. The temporary folders are removed by their
 * destructors, which is also how the old version disappears after a successful swap.
 */
#include "services/updater/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <spawn.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

#include "core/error.h"
#include "services/updater/unpack.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): for posix_spawnp

namespace qm::updater {
namespace fs = std::filesystem;
namespace {

// A temporary folder removed when it goes out of scope unless released.
class TempFolder {
 public:
  // mkdtemp replaces the final XXXXXX in `text` itself, so the real path is read from there. A
  // failure is stored instead of thrown, because install_package chooses between a fallback and an
  // error by its number.
  explicit TempFolder(const fs::path& pattern) {
    std::string text = pattern.string();
    if (::mkdtemp(text.data()) == nullptr) {
      error_ = errno;
      return;
    }
    path_ = text;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  TempFolder(TempFolder&&) = delete;
  TempFolder& operator=(TempFolder&&) = delete;
  ~TempFolder() {
    // Empty when creation failed or keep() was called; then there is nothing to remove.
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (ec) std::cerr << "updater: cannot remove " << path_ << ": " << ec.message() << '\n';
  }
  [[nodiscard]] const fs::path& path() const { return path_; }
  [[nodiscard]] int error() const { return error_; }
  void keep() { path_.clear(); }

 private:
  fs::path path_;
  int error_ = 0;
};

// The errors for which a privileged move is worth trying; others, such as a full disk, are
// reported directly.
bool needs_admin(int error) { return error == EACCES || error == EPERM || error == EROFS; }

[[noreturn]] void admin_refused() { throw CommandError("Failed to move the new app into place"); }

// Null times set both timestamps to now. A failure is only logged, since the new version is
// already in place by then.
void touch(const fs::path& folder) {
  if (::utimensat(AT_FDCWD, folder.c_str(), nullptr, 0) != 0) {
    std::cerr << "updater: cannot touch " << folder << ": " << std::generic_category().message(errno) << '\n';
  }
}

}  // namespace

Installation running_installation() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw CommandError("cannot find the running executable: " + ec.message());
  return {exe, exe.parent_path()};
}

bool owned_by_system_package(const fs::path& file, const fs::path& dpkg_info) {
  std::error_code ec;
  const std::string wanted = file.string();
  // With the error code overload a missing dpkg folder yields an empty range, so a system without
  // dpkg answers false.
  for (const auto& item : fs::directory_iterator(dpkg_info, ec)) {
    if (item.path().extension() != ".list") continue;
    std::ifstream list(item.path());
    for (std::string line; std::getline(list, line);) {
      if (line == wanted) return true;
    }
  }
  return false;
}

bool move_with_pkexec(const fs::path& unpacked, const fs::path& folder) {
  // Run as administrator: put the old folder aside, move the new one in, and
  // put the old one back if that fails. Paths travel as arguments, never as
  // script text.
  static constexpr const char* kScript =
      "set -u; old=\"$2.old.$$\"; mv -- \"$2\" \"$old\" || exit 1; "
      "chown -R --reference=\"$old\" -- \"$1\" 2>/dev/null; "
      "if mv -- \"$1\" \"$2\"; then rm -rf -- \"$old\"; touch -- \"$2\"; else mv -- \"$old\" \"$2\"; exit 1; fi";
  // "quillmere-update" becomes the script's $0, which makes the unpacked folder $1 and the
  // installed folder $2.
  std::vector<std::string> args{"pkexec", "/bin/sh", "-c", kScript, "quillmere-update", unpacked.string(),
                                folder.string()};
  // Points into the strings of `args`, which must therefore stay unchanged until the program has
  // been started.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A signal, a non-zero exit from pkexec and a failed script all count as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void install_package(const Bytes& package, const fs::path& folder, const PrivilegedMove& privileged) {
  // For "/opt/app" the parent is "/opt" and the name "app", so the temporary folder is called
  // something like "/opt/.app.new-a1B2c3".
  const fs::path parent = folder.parent_path();
  const std::string name = folder.filename().string();

  // Unpack next to the installation, so the final move is a rename on one file
  // system; when that folder is closed to us, unpack into the temporary folder.
  auto unpacked = std::make_unique<TempFolder>(parent / ("." + name + ".new-XXXXXX"));
  // Whether the parent is writable is learned from the attempt itself, not from a separate
  // permission check.
  const bool writable = unpacked->error() == 0;
  if (!writable) {
    if (!needs_admin(unpacked->error())) {
      throw CommandError("cannot make a folder beside the installation: " +
                         std::generic_category().message(unpacked->error()));
    }
    // This may be another file system, where a rename would fail; the script's mv copies in that
    // case.
    unpacked = std::make_unique<TempFolder>(fs::temp_directory_path() / ("." + name + ".new-XXXXXX"));
    if (unpacked->error() != 0) throw CommandError("cannot make a temporary folder for the update");
  }
  // mkdtemp makes its folder accessible to the owner alone, so the application gets a child folder
  // of its own with mode 0755, and that child is what moves into place.
  const fs::path fresh = unpacked->path() / name;
  if (::mkdir(fresh.c_str(), 0755) != 0) throw CommandError("cannot make the folder for the new version");
  unpack_package(package, fresh);

  if (!writable) {
    std::cerr << "app installation needs admin privileges\n";
    if (!privileged(fresh, folder)) admin_refused();
    return;
  }

  // Receives the installed version. Its destructor deletes that version at the end of a successful
  // swap.
  TempFolder aside(parent / ("." + name + ".old-XXXXXX"));
  if (aside.error() != 0) {
    if (needs_admin(aside.error())) {
      std::cerr << "app installation needs admin privileges\n";
      if (!privileged(fresh, folder)) admin_refused();
      return;
    }
    throw CommandError("cannot make a folder beside the installation");
  }
  const fs::path old = aside.path() / "current_app";
  // This can be refused even though the parent is writable, for example when the installed folder
  // belongs to another user. Nothing has moved yet, so the privileged move starts from an intact
  // installation.
  if (::rename(folder.c_str(), old.c_str()) != 0) {
    const int error = errno;
    if (needs_admin(error)) {
      std::cerr << "app installation needs admin privileges\n";
      if (!privileged(fresh, folder)) admin_refused();
      return;
    }
    throw CommandError("cannot move the installed version aside: " + std::generic_category().message(error));
  }
  // From the rename above until this one succeeds nothing lies at `folder`, so a failure first
  // tries to put the old version back.
  if (::rename(fresh.c_str(), folder.c_str()) != 0) {
    const int error = errno;
    if (::rename(old.c_str(), folder.c_str()) != 0) {
      // Without this the destructor of `aside` would delete the installed version, which now
      // exists only there.
      aside.keep();
      throw CommandError("the new version could not be moved into place and the old one could not be put back; it "
                         "is kept in " + old.string());
    }
    throw CommandError("cannot move the new version into place: " + std::generic_category().message(error));
  }
  touch(folder);
}

}  // namespace qm::updater
