#include "services/fs_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/error.h"

namespace qm {
namespace fs = std::filesystem;
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&&) = delete;
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void fail_errno(const char* what, const fs::path& path) {
  throw CommandError(std::string(what) + " " + path.filename().string() + ": " +
                     std::generic_category().message(errno));
}

// O_NOFOLLOW: the path was resolved before the scope check; a link that
// appears in its place afterwards is refused rather than followed.
Bytes read_whole(const fs::path& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) fail_errno("cannot read", path);
  Bytes content;
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_errno("cannot read", path);
    if (n == 0) break;
    content.insert(content.end(), buffer, buffer + n);
  }
  return content;
}

void write_whole(const fs::path& path, const Bytes& content) {
  const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) fail_errno("cannot write", path);
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd.get(), content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_errno("cannot write", path);
    written += static_cast<std::size_t>(n);
  }
}

bool recursive_option(const Json& args) {
  const Json options = args.value("options", Json::object());
  return options.is_object() && options.value("recursive", false);
}

}  // namespace

Reply FileService::call(const Invocation& call) {
  if (!call.scoped_path) throw CommandError("file command without a checked path");
  const fs::path& path = *call.scoped_path;

  if (call.command == "read_file") return read_whole(path);
  if (call.command == "write_file") {
    if (!call.request.body) throw CommandError("write_file needs the file's bytes as the body");
    write_whole(path, *call.request.body);
    return Json(nullptr);
  }
  if (call.command == "exists") {
    std::error_code ec;
    return Json(fs::exists(fs::symlink_status(path, ec)));
  }
  if (call.command == "mkdir") {
    std::error_code ec;
    if (recursive_option(call.request.args)) {
      fs::create_directories(path, ec);
    } else if (!fs::create_directory(path, ec) && !ec) {
      throw CommandError("cannot create folder " + path.filename().string() + ": it exists");
    }
    if (ec) throw CommandError("cannot create folder " + path.filename().string() + ": " + ec.message());
    return Json(nullptr);
  }
  throw CommandError("unknown command '" + call.request.command + "'");
}

}  // namespace qm
