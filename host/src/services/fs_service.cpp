#include "services/fs_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "bridge/permissions.h"
#include "core/error.h"

namespace qm {
namespace fs = std::filesystem;
namespace {

using Walk = FileService::Walk;

constexpr mode_t kFileMode = 0644;
constexpr mode_t kFolderMode = 0755;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// An open descriptor, or the errno of the call that failed to open it.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd), error_(fd < 0 ? errno : 0) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    error_ = other.error_;
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  [[nodiscard]] int error() const { return error_; }
  // Closes now: a delayed write error can surface only here.
  [[nodiscard]] int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
  int error_;
};

std::string reason(int error) {
  switch (error) {
    case ELOOP:
    case EXDEV:
      return "a link is in the way, and links are not followed";
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    default:
      return std::generic_category().message(error);
  }
}

[[noreturn]] void fail(std::string_view what, const std::string& name, int error) {
  throw CommandError(std::string(what) + " " + name + ": " + reason(error));
}

[[noreturn]] void fail_write(const std::string& name, int error) {
  throw CommandError("cannot write " + name + ": " + reason(error) + "; the file was left as it was");
}

[[noreturn]] void too_large(std::string_view what, const std::string& name) {
  throw CommandError(std::string(what) + " " + name + ": the file is larger than " +
                     std::to_string(FileService::kMaxFileBytes >> 20) + " MiB, the most one command carries");
}

// openat2 resolving only below `root` and through no link at all.
int open_beneath(int root, const char* path, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  // EAGAIN: a concurrent rename left the kernel unsure of the walk; it asks for another try.
  constexpr int kAttempts = 16;
  for (int attempt = 1;; ++attempt) {
    const long fd = ::syscall(SYS_openat2, root, path, &how, sizeof how);
    if (fd >= 0 || (errno != EAGAIN && errno != EINTR) || attempt == kAttempts) return static_cast<int>(fd);
  }
}

// A base folder (Documents, or the configuration folder for the backups),
// opened for one command, and the walk to folders below it.
class Confined {
 public:
  Confined(const fs::path& folder, std::atomic<Walk>& walk)
      : root_(::open(folder.c_str(), kFolderFlags | O_NOFOLLOW)), walk_(walk) {}

  // The folder at `relative` (no "." or ".." parts); an invalid Fd with its
  // errno when a part is missing, is not a folder or is a link.
  [[nodiscard]] Fd folder(const fs::path& relative) const {
    if (!root_.valid()) {
      errno = root_.error();
      return Fd(-1);
    }
    if (relative.empty()) return Fd(::fcntl(root_.get(), F_DUPFD_CLOEXEC, 0));
    if (walk_ == Walk::Openat2) {
      Fd fd(open_beneath(root_.get(), relative.c_str(), kFolderFlags));
      if (fd.valid() || fd.error() != ENOSYS) return fd;
      walk_ = Walk::PerFolder;
    }
    Fd current(::fcntl(root_.get(), F_DUPFD_CLOEXEC, 0));
    for (const auto& part : relative) {
      if (!current.valid()) break;
      current = Fd(::openat(current.get(), part.c_str(), kFolderFlags | O_NOFOLLOW));
    }
    return current;
  }

 private:
  Fd root_;
  std::atomic<Walk>& walk_;
};

Bytes read_below(const Confined& base, const fs::path& relative) {
  const std::string name = relative.filename().string();
  const Fd folder = base.folder(relative.parent_path());
  if (!folder.valid()) fail("cannot read", name, folder.error());
  // O_NONBLOCK: opening a FIFO must not wait for a writer (it is refused below).
  const Fd file(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) fail("cannot read", name, file.error());
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) fail("cannot read", name, errno);
  if (!S_ISREG(info.st_mode)) throw CommandError("cannot read " + name + ": not a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > FileService::kMaxFileBytes) too_large("cannot read", name);

  // One allocation of the size when opened; the program's writes replace
  // files whole, so a file never grows while it is read.
  Bytes content(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < content.size()) {
    const ssize_t n = ::read(file.get(), content.data() + got, content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("cannot read", name, errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  content.resize(got);
  return content;
}

std::string random_name() {
  thread_local std::mt19937_64 generator{(std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}()};
  constexpr const char* kDigits = "0123456789abcdef";
  std::string name = ".qm-";
  for (std::uint64_t bits = generator(); name.size() < 4 + 16; bits >>= 4) name += kDigits[bits & 0xF];
  return name + ".tmp";
}

// A new file beside the target; removed again unless it took the target's place.
class TempFile {
 public:
  TempFile(int folder, const std::string& target) : folder_(folder) {
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts && !fd_.valid(); ++attempt) {
      name_ = random_name();
      fd_ = Fd(::openat(folder, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
      if (!fd_.valid() && fd_.error() != EEXIST) break;
    }
    if (!fd_.valid()) fail_write(target, fd_.error());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile(TempFile&&) = delete;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() {
    if (!placed_) ::unlinkat(folder_, name_.c_str(), 0);
  }

  // Writes, syncs and closes; the errno of the first failure, or 0.
  int write_all(const Bytes& content) {
    std::size_t written = 0;
    while (written < content.size()) {
      const ssize_t n = ::write(fd_.get(), content.data() + written, content.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      written += static_cast<std::size_t>(n);
    }
    // On the disk before the rename, so a crash leaves the old or the new
    // content, never an empty file.
    if (::fsync(fd_.get()) != 0) return errno;
    return fd_.close() != 0 ? errno : 0;
  }

  // The rename replaces the target's directory entry: a link there (hard or
  // symbolic) is replaced itself, never written through.
  int replace(const std::string& target) {
    if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) return errno;
    placed_ = true;
    return 0;
  }

 private:
  int folder_;
  std::string name_;
  Fd fd_{-1};
  bool placed_ = false;
};

void write_below(const Confined& base, const fs::path& relative, const Bytes& content) {
  const std::string name = relative.filename().string();
  if (content.size() > FileService::kMaxFileBytes) too_large("cannot write", name);
  const Fd folder = base.folder(relative.parent_path());
  if (!folder.valid()) fail_write(name, folder.error());
  TempFile temp(folder.get(), name);
  if (const int error = temp.write_all(content); error != 0) fail_write(name, error);
  if (const int error = temp.replace(name); error != 0) fail_write(name, error);
}

bool exists_below(const Confined& base, const fs::path& relative) {
  const std::string name = relative.filename().string();
  const auto missing = [](int error) { return error == ENOENT || error == ENOTDIR; };
  const Fd folder = base.folder(relative.parent_path());
  if (!folder.valid()) {
    if (missing(folder.error())) return false;
    fail("cannot look for", name, folder.error());
  }
  struct stat info {};
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (missing(errno)) return false;
  fail("cannot look for", name, errno);
}

void make_folder(const Confined& base, const fs::path& relative) {
  const std::string name = relative.filename().string();
  const Fd folder = base.folder(relative.parent_path());
  if (!folder.valid()) fail("cannot create folder", name, folder.error());
  if (::mkdirat(folder.get(), name.c_str(), kFolderMode) == 0) return;
  if (errno == EEXIST) throw CommandError("cannot create folder " + name + ": it exists");
  fail("cannot create folder", name, errno);
}

// Each part is made if missing, then opened without following a link, from the one before.
void make_folders(const Confined& base, const fs::path& relative) {
  Fd current = base.folder({});
  std::string name = "the base folder";
  for (const auto& part : relative) {
    if (!current.valid()) break;
    name = part.string();
    if (::mkdirat(current.get(), name.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      fail("cannot create folder", name, errno);
    }
    current = Fd(::openat(current.get(), name.c_str(), kFolderFlags | O_NOFOLLOW));
  }
  if (!current.valid()) fail("cannot create folder", name, current.error());
}

// A regular file's directory entry is removed; anything else is refused, so
// a planted link or folder is never mistaken for a backup.
void remove_below(const Confined& base, const fs::path& relative) {
  const std::string name = relative.filename().string();
  const Fd folder = base.folder(relative.parent_path());
  if (!folder.valid()) fail("cannot remove", name, folder.error());
  struct stat info {};
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) fail("cannot remove", name, errno);
  if (!S_ISREG(info.st_mode)) throw CommandError("cannot remove " + name + ": not a regular file");
  if (::unlinkat(folder.get(), name.c_str(), 0) != 0) fail("cannot remove", name, errno);
}

// The regular files of a folder whose names the backup commands accept:
// temporary files of unfinished writes, links and folders are left out.
Json list_below(const Confined& base, const fs::path& relative) {
  Json files = Json::array();
  Fd folder = base.folder(relative);
  if (!folder.valid()) {
    if (folder.error() == ENOENT) return files;
    fail("cannot list", relative.string(), folder.error());
  }
  const int fd = ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(fd >= 0 ? ::fdopendir(fd) : nullptr);
  if (!dir) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    fail("cannot list", relative.string(), error);
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (!is_backup_file_name(name)) continue;
    struct stat info {};
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    constexpr long long kMsPerSecond = 1000;
    constexpr long long kNsPerMs = 1'000'000;
    files.push_back({{"name", name},
                     {"size", static_cast<long long>(info.st_size)},
                     {"modified", static_cast<long long>(info.st_mtim.tv_sec) * kMsPerSecond +
                                      info.st_mtim.tv_nsec / kNsPerMs}});
  }
  std::sort(files.begin(), files.end(), [](const Json& a, const Json& b) {
    return a["name"].get<std::string>() < b["name"].get<std::string>();
  });
  return files;
}

bool recursive_option(const Json& args) {
  const Json options = args.value("options", Json::object());
  return options.is_object() && options.value("recursive", false);
}

}  // namespace

FileService::FileService(const Dirs& dirs, Walk walk) : dirs_(dirs), walk_(walk) {}

// Only the checked path's text is used from here on: it is walked again from
// the Documents folder, so what the folders were at the check is not trusted.
FileService::Target FileService::target(const Invocation& call) const {
  if (!call.scoped_path) throw CommandError("file command without a checked path");
  std::error_code ec;
  Target target{fs::weakly_canonical(dirs_.documents(), ec), {}};
  if (ec) throw CommandError("the Documents folder cannot be resolved");
  for (const auto& part : call.scoped_path->lexically_relative(target.base)) {
    if (part == "..") throw CommandError("forbidden path: outside the Documents folder");
    if (!part.empty() && part != ".") target.relative /= part;
  }
  if (target.relative.empty()) throw CommandError("forbidden path: outside the Documents folder");
  return target;
}

// The backup commands name a file by its bare name, which the permission
// check has judged; it is walked from a descriptor of the configuration
// folder into "backups" and no further, links refused at every step.
FileService::Target FileService::backup_target(const Invocation& call) const {
  if (!call.scoped_path) throw CommandError("backup command without a checked name");
  const std::string name = call.scoped_path->filename().string();
  if (!is_backup_file_name(name)) throw CommandError("forbidden backup name: not a plain file name");
  Target target = backup_base();
  target.relative = fs::path(kBackupFolder) / name;
  return target;
}

FileService::Target FileService::backup_base() const {
  std::error_code ec;
  Target target{fs::weakly_canonical(dirs_.app_config(), ec), {}};
  if (ec) throw CommandError("the configuration folder cannot be resolved");
  return target;
}

std::vector<CommandEntry> FileService::commands() {
  return {
      {.name = "plugin:fs|read_file",
       .check = ArgumentCheck::DocumentPath,
       .handler = [this](const Invocation& call) -> Reply {
         const Target file = target(call);
         return read_below(Confined(file.base, walk_), file.relative);
       }},
      {.name = "plugin:fs|write_file",
       .check = ArgumentCheck::DocumentPathHeader,
       .handler = [this](const Invocation& call) -> Reply {
         const Target file = target(call);
         const Confined documents(file.base, walk_);
         if (!call.request.body) throw CommandError("write_file needs the file's bytes as the body");
         write_below(documents, file.relative, *call.request.body);
         return Json(nullptr);
       }},
      {.name = "plugin:fs|exists",
       .check = ArgumentCheck::DocumentPath,
       .handler = [this](const Invocation& call) -> Reply {
         const Target file = target(call);
         return Json(exists_below(Confined(file.base, walk_), file.relative));
       }},
      {.name = "plugin:fs|mkdir",
       .check = ArgumentCheck::DocumentPath,
       .handler = [this](const Invocation& call) -> Reply {
         const Target folder = target(call);
         if (recursive_option(call.request.args)) {
           // A new user may have no Documents folder yet; the image store's first mkdir makes it.
           std::error_code ec;
           fs::create_directories(folder.base, ec);
           make_folders(Confined(folder.base, walk_), folder.relative);
         } else {
           make_folder(Confined(folder.base, walk_), folder.relative);
         }
         return Json(nullptr);
       }},
      {.name = "plugin:fs|backup_list",
       .handler = [this](const Invocation&) -> Reply {
         const Target config = backup_base();
         return list_below(Confined(config.base, walk_), kBackupFolder);
       }},
      {.name = "plugin:fs|backup_read",
       .check = ArgumentCheck::BackupName,
       .handler = [this](const Invocation& call) -> Reply {
         const Target file = backup_target(call);
         return read_below(Confined(file.base, walk_), file.relative);
       }},
      {.name = "plugin:fs|backup_write",
       .check = ArgumentCheck::BackupNameHeader,
       .handler = [this](const Invocation& call) -> Reply {
         const Target file = backup_target(call);
         if (!call.request.body) throw CommandError("backup_write needs the file's bytes as the body");
         std::error_code ec;
         fs::create_directories(file.base, ec);
         const Confined config(file.base, walk_);
         make_folders(config, kBackupFolder);
         write_below(config, file.relative, *call.request.body);
         return Json(nullptr);
       }},
      {.name = "plugin:fs|backup_remove",
       .check = ArgumentCheck::BackupName,
       .handler = [this](const Invocation& call) -> Reply {
         const Target file = backup_target(call);
         remove_below(Confined(file.base, walk_), file.relative);
         return Json(nullptr);
       }},
  };
}

}  // namespace qm
