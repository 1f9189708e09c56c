/*
 * Unpacks a gzip-compressed tar from memory into a folder, leaving out the archive's top-level
 * folder. For each entry, in archive order, inner_path turns the name into checked segments,
 * open_parent walks to the parent folder one descriptor at a time, and the entry is created
 * relative to that descriptor, so no full path is resolved again. A refusal throws at once and
 * leaves what was already written to the caller. Since entries are made as they are read, a hard
 * link must follow the file it names.
 */
#include "services/updater/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/error.h"

namespace qm::updater {
namespace {

struct ArchiveDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};

// Owns one file descriptor, with -1 standing for none. It can be moved but not copied, so a
// descriptor is closed only once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // The swap gives the old descriptor to the other object. In open_parent that is a temporary,
  // which closes the parent folder as soon as the child has replaced it.
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void refuse(const std::string& entry, const std::string& why) {
  throw CommandError("the update package cannot be unpacked: entry '" + entry + "' " + why);
}

// Drops empty and "." segments but keeps "..", which the callers judge: "a//./b/" gives "a" and
// "b".
std::vector<std::string> segments(std::string_view path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") out.emplace_back(part);
    start = end + 1;
  }
  return out;
}

// The entry's path inside the application folder: no absolute path, no "..",
// the same first segment as every other entry, which is then dropped.
std::vector<std::string> inner_path(const std::string& name, std::optional<std::string>& top) {
  // An empty name is refused here as well, which keeps front() valid.
  if (name.empty() || name.front() == '/') refuse(name, "has an absolute path");
  auto parts = segments(name);
  for (const auto& part : parts) {
    if (part == "..") refuse(name, "leaves the package folder");
  }
  // Reached by names such as "./", which leave no segments.
  if (parts.empty()) refuse(name, "has no name");
  // The first entry fixes the top-level folder for the whole archive: after "app/bin/x", an entry
  // "other/y" is refused.
  if (!top) top = parts.front();
  if (parts.front() != *top) refuse(name, "lies outside the package's one top-level folder");
  // "app/bin/x" becomes "bin", "x", while "app/" becomes an empty list, which unpack_package takes
  // as the top-level folder itself.
  parts.erase(parts.begin());
  return parts;
}

// A symbolic link's target may climb only at its start ("../lib/x"), never
// above the application folder, and must not be absolute. Its parents are real
// folders (nothing is made through a link), so the climb is exactly the
// lexical one.
void check_link_target(const std::string& name, const std::vector<std::string>& link_path, std::string_view target) {
  if (target.empty()) refuse(name, "is a link without a target");
  if (target.front() == '/') refuse(name, "is a link that leaves the package folder");
  // `link_path` must not be empty, or this would wrap around; unpack_package deals with empty
  // paths first. A link at "lib/a/x" has depth 2, so "../../y" is accepted and "../../../y"
  // refused.
  std::size_t depth = link_path.size() - 1;  // folders above the link inside the tree
  bool climbing = true;
  for (const auto& part : segments(target)) {
    if (part == "..") {
      // A ".." after a named segment is refused because that segment could itself be a link, and
      // the climb would then start from somewhere else.
      if (!climbing || depth == 0) refuse(name, "is a link that leaves the package folder");
      --depth;
    } else {
      climbing = false;
    }
  }
}

// Opens (creating when `create`) each folder of `parts` below `root` without
// following links.
Fd open_parent(int root, const std::vector<std::string>& parts, std::size_t count, const std::string& name,
               bool create) {
  // A duplicate, so that closing `dir` on the way down leaves the caller's `root` open.
  Fd dir(::dup(root));
  if (dir.get() < 0) refuse(name, "cannot be written: " + std::generic_category().message(errno));
  for (std::size_t i = 0; i < count; ++i) {
    // O_NOFOLLOW together with O_DIRECTORY makes this fail on a symbolic link, so a link unpacked
    // earlier cannot redirect a later entry.
    int fd = ::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
      // EEXIST is tolerated because the second open decides whether the thing found there is a
      // real folder.
      if (::mkdirat(dir.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
        refuse(name, "cannot be written: " + std::generic_category().message(errno));
      }
      fd = ::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) refuse(name, "lies below something that is not a folder");
    dir = Fd(fd);
  }
  return dir;
}

void write_file(archive* a, int parent, const std::string& leaf, mode_t mode, const std::string& name) {
  // O_EXCL makes a repeated name an error instead of overwriting a file or writing through a link.
  // Of the archived mode only the execute bits count: 0700 and 04711 both ask for 0755, and 0600
  // asks for 0644.
  const Fd out(::openat(parent, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        (mode & 0111) != 0 ? 0755 : 0644));
  if (out.get() < 0) refuse(name, "cannot be written: " + std::generic_category().message(errno));
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  la_int64_t written = 0;
  while (true) {
    // A warning from libarchive is refused like an error, since only ARCHIVE_OK continues.
    const int r = archive_read_data_block(a, &block, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) refuse(name, std::string("is damaged: ") + archive_error_string(a));
    // Sparse files have gaps between blocks: after 4096 bytes at offset 0, a block at offset 8192
    // needs a seek, and the skipped range reads as zeros.
    if (offset != written && ::lseek(out.get(), offset, SEEK_SET) < 0) refuse(name, "cannot be written");
    const auto* bytes = static_cast<const char*>(block);
    for (size_t done = 0; done < size;) {
      // write may take only part of the block, so the loop goes on from `done`.
      const ssize_t n = ::write(out.get(), bytes + done, size - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        refuse(name, "cannot be written: " + std::generic_category().message(errno));
      }
      done += static_cast<size_t>(n);
    }
    written = offset + static_cast<la_int64_t>(size);
  }
  // Sets the length to the end of the last block, even if that block was empty and lay beyond the
  // last byte written. The fsync brings late disk errors to light here, before the new version is
  // swapped in.
  if (::ftruncate(out.get(), written) != 0 || ::fsync(out.get()) != 0) {
    refuse(name, "cannot be written: " + std::generic_category().message(errno));
  }
}

}  // namespace

void unpack_package(const Bytes& package, const std::filesystem::path& destination) {
  const std::unique_ptr<archive, ArchiveDeleter> a(archive_read_new());
  if (!a) throw CommandError("the update package cannot be read");
  // Only gzip and tar are registered, so other compressions and archive formats are not
  // recognised.
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  // libarchive reads straight from this buffer without copying it, so `package` must outlive `a`.
  if (archive_read_open_memory(a.get(), package.data(), package.size()) != ARCHIVE_OK) {
    throw CommandError(std::string("the update package is not a gzip-compressed tar: ") +
                       archive_error_string(a.get()));
  }
  const Fd root(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (root.get() < 0) throw CommandError("the folder for the new version cannot be opened");

  std::optional<std::string> top;
  bool any = false;
  archive_entry* entry = nullptr;
  while (true) {
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK) {
      throw CommandError(std::string("the update package is damaged: ") + archive_error_string(a.get()));
    }
    any = true;
    const char* raw = archive_entry_pathname(entry);
    const std::string name = raw != nullptr ? raw : "";
    const auto parts = inner_path(name, top);
    const char* hardlink = archive_entry_hardlink(entry);
    const mode_t type = archive_entry_filetype(entry);

    if (parts.empty()) {  // the top-level folder itself
      // The destination already stands for this folder, so a valid entry needs no further work.
      if (type != AE_IFDIR || hardlink != nullptr) refuse(name, "is not a folder");
      continue;
    }
    const std::string& leaf = parts.back();
    // Creates missing parents, because an archive may list a file before its folder or leave the
    // folder out.
    const Fd parent = open_parent(root.get(), parts, parts.size() - 1, name, true);

    // Tested before the type, because a hard link entry can also present itself as a regular file.
    if (hardlink != nullptr) {
      // The link's target must share the top-level folder of the entries; inner_path works on a
      // copy of it.
      std::optional<std::string> same_top = top;
      const auto target = inner_path(hardlink, same_top);
      if (target.empty()) refuse(name, "is a hard link to the package folder");
      const Fd target_parent = open_parent(root.get(), target, target.size() - 1, name, false);
      struct stat st {};
      // Without following links, a symbolic link as target is not a regular file and is refused.
      if (::fstatat(target_parent.get(), target.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISREG(st.st_mode)) {
        refuse(name, "is a hard link to something that is not a file of the package");
      }
      if (::linkat(target_parent.get(), target.back().c_str(), parent.get(), leaf.c_str(), 0) != 0) {
        refuse(name, "cannot be written: " + std::generic_category().message(errno));
      }
    } else if (type == AE_IFREG) {
      write_file(a.get(), parent.get(), leaf, archive_entry_perm(entry), name);
    } else if (type == AE_IFDIR) {
      // The folder may already exist because open_parent made it for an earlier entry. errno is
      // tested before fstatat can change it.
      if (::mkdirat(parent.get(), leaf.c_str(), 0755) != 0) {
        struct stat st {};
        if (errno != EEXIST || ::fstatat(parent.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode)) {
          refuse(name, "cannot be made as a folder");
        }
      }
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      // A missing target is passed as an empty string and refused there, so symlinkat does not
      // receive null.
      check_link_target(name, parts, target != nullptr ? target : "");
      if (::symlinkat(target, parent.get(), leaf.c_str()) != 0) {
        refuse(name, "cannot be written: " + std::generic_category().message(errno));
      }
    } else {
      refuse(name, "is neither a file, a folder nor a link");
    }
  }
  // Without this an archive with no entries would succeed and leave an empty folder to be
  // installed.
  if (!any) throw CommandError("the update package is empty");
}

}  // namespace qm::updater
