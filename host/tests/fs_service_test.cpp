#include "services/fs_service.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "test_support.h"

namespace qm {
namespace {
namespace fs = std::filesystem;

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Request write_request(const std::string& encoded_path, Bytes bytes,
                      const std::string& options = R"({"baseDir":6})") {
  return Request{"plugin:fs|write_file", Json::object(), std::move(bytes),
                 {{"path", encoded_path}, {"options", options}}};
}

class FileServiceTest : public test::HostFixture {
 protected:
  Outcome write(const std::string& encoded_path, Bytes bytes,
                const std::string& options = R"({"baseDir":6})") {
    return call(write_request(encoded_path, std::move(bytes), options));
  }
  const Json documents_ = {{"baseDir", 6}};
};

TEST_F(FileServiceTest, ExistsMkdirWriteRead) {
  std::filesystem::create_directories(home_.documents());
  const Json folder = {{"path", "Quillmere/covers"}, {"options", {{"baseDir", 6}, {"recursive", true}}}};
  EXPECT_EQ(ok("plugin:fs|exists", {{"path", "Quillmere/covers"}, {"options", documents_}}), false);
  ok("plugin:fs|mkdir", folder);
  ok("plugin:fs|mkdir", folder);  // existing folder: no error
  EXPECT_EQ(ok("plugin:fs|exists", {{"path", "Quillmere/covers"}, {"options", documents_}}), true);

  // Spaces and non-ASCII letters travel percent-encoded in the header.
  const Bytes picture = {0xFF, 0xD8, 0x00, 0x7F, 0xFF};
  ASSERT_TRUE(write("Quillmere%2Fcovers%2FA%C3%B1o%20uno.jpg", picture).ok);
  const auto stored = home_.documents() / "Quillmere/covers/Año uno.jpg";
  ASSERT_TRUE(std::filesystem::exists(stored));

  const Outcome read = call("plugin:fs|read_file", {{"path", stored.string()}});
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(std::get<Bytes>(read.reply), picture);

  ASSERT_TRUE(write("Quillmere%2Fcovers%2FA%C3%B1o%20uno.jpg", Bytes{'a'}).ok);  // replaced whole
  EXPECT_EQ(std::get<Bytes>(call("plugin:fs|read_file", {{"path", stored.string()}}).reply), Bytes{'a'});
  EXPECT_EQ(names_in(stored.parent_path()), std::vector<std::string>{"Año uno.jpg"});  // no temporary left
  EXPECT_EQ(fs::status(stored).permissions() & fs::perms::owner_write, fs::perms::owner_write);
}

TEST_F(FileServiceTest, MkdirMakesAMissingDocumentsFolder) {
  ok("plugin:fs|mkdir", {{"path", "Quillmere/covers"}, {"options", {{"baseDir", 6}, {"recursive", true}}}});
  EXPECT_TRUE(fs::is_directory(home_.documents() / "Quillmere/covers"));
  const Outcome again = call("plugin:fs|mkdir", {{"path", "Quillmere"}, {"options", documents_}});
  EXPECT_NE(again.error.find("it exists"), std::string::npos) << again.error;
}

TEST_F(FileServiceTest, RefusesDownloadsButWritesTheSameBytesUnderDocuments) {
  std::filesystem::create_directories(home_.path() / "Downloads");
  std::filesystem::create_directories(home_.documents());
  EXPECT_FALSE(write("libro.pdf", Bytes{'%'}, R"({"baseDir":7})").ok);
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "Downloads/libro.pdf"));
  const auto encoded_downloads = home_.path().string() + "/Downloads/libro.pdf";
  EXPECT_FALSE(write(encoded_downloads, Bytes{'%'}, "{}").ok);
  EXPECT_TRUE(write("libro.pdf", Bytes{'%'}).ok);
}

TEST_F(FileServiceTest, ReportsMissingFilesAndBadHeaders) {
  std::filesystem::create_directories(home_.documents());
  EXPECT_FALSE(call("plugin:fs|read_file", {{"path", (home_.documents() / "nada.jpg").string()}}).ok);
  EXPECT_FALSE(call(Request{"plugin:fs|write_file", Json::object(), Bytes{'x'}, {}}).ok);
  EXPECT_FALSE(write("a.txt", Bytes{'x'}, "{not json").ok);
  EXPECT_FALSE(call(Request{"plugin:fs|write_file",
                            Json::object(),
                            std::nullopt,
                            {{"path", "a.txt"}, {"options", R"({"baseDir":6})"}}})
                   .ok);
  // A FIFO would keep a worker waiting for a writer for ever.
  ASSERT_EQ(::mkfifo((home_.documents() / "pipe").c_str(), 0600), 0);
  const Outcome fifo = call("plugin:fs|read_file", {{"path", (home_.documents() / "pipe").string()}});
  EXPECT_NE(fifo.error.find("not a regular file"), std::string::npos) << fifo.error;
}

TEST_F(FileServiceTest, DocumentsFollowTheXdgUserDirsFile) {
  test::write_text(home_.path() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
  std::filesystem::create_directories(home_.path() / "Documentos");
  EXPECT_EQ(ok("plugin:path|resolve_directory", {{"directory", 6}}), (home_.path() / "Documentos").string());
  EXPECT_TRUE(write("nota.txt", Bytes{'x'}).ok);
  EXPECT_TRUE(std::filesystem::exists(home_.path() / "Documentos/nota.txt"));
}

TEST_F(FileServiceTest, WritingAHardLinkNeverChangesTheFileOutside) {
  fs::create_directories(home_.documents());
  test::write_text(home_.path() / "outside.txt", "outside");
  fs::create_hard_link(home_.path() / "outside.txt", home_.documents() / "linked.txt");

  ASSERT_TRUE(write("linked.txt", Bytes{'n', 'e', 'w'}).ok);
  EXPECT_EQ(read_text(home_.path() / "outside.txt"), "outside");
  EXPECT_EQ(read_text(home_.documents() / "linked.txt"), "new");
}

// The refused write is a real one: the kernel stops a write past the
// process's file size limit (root included) with EFBIG, exactly where a full
// disk stops it with ENOSPC. The limit is set in a child process of its own.
TEST_F(FileServiceTest, ARefusedWriteLeavesTheOldFileWhole) {
  test::write_text(home_.documents() / "cover.jpg", "old picture");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Outcome outcome = write("cover.jpg", Bytes(8192, 'n'));
    const std::string report = outcome.ok ? "written" : outcome.error;
    (void)!::write(pipe_fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string report(512, '\0');
  report.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(pipe_fds[0], report.data(), report.size()))));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);

  EXPECT_EQ(report, "cannot write cover.jpg: File too large; the file was left as it was");
  EXPECT_EQ(read_text(home_.documents() / "cover.jpg"), "old picture");
  EXPECT_EQ(names_in(home_.documents()), std::vector<std::string>{"cover.jpg"});
}

TEST_F(FileServiceTest, RefusesFilesLargerThanTheBound) {
  fs::create_directories(home_.documents());
  const auto big = home_.documents() / "big.bin";
  {
    std::ofstream create(big);
  }
  fs::resize_file(big, FileService::kMaxFileBytes + 1);  // sparse: nothing is written
  EXPECT_EQ(call("plugin:fs|read_file", {{"path", big.string()}}).error,
            "cannot read big.bin: the file is larger than 256 MiB, the most one command carries");

  EXPECT_EQ(write("bigger.bin", Bytes(FileService::kMaxFileBytes + 1)).error,
            "cannot write bigger.bin: the file is larger than 256 MiB, the most one command carries");
  EXPECT_FALSE(fs::exists(home_.documents() / "bigger.bin"));
}

// Another process swaps a folder inside Documents for a link to a folder
// outside and back, atomically, while the page writes, reads and makes
// folders through it: whatever the timing, nothing outside is touched or returned.
class FileRace : public FileServiceTest, public ::testing::WithParamInterface<FileService::Walk> {};

TEST_P(FileRace, AFolderSwappedForALinkNeverLeadsOutside) {
  const auto folder = home_.documents() / "Quillmere";
  const auto outside = home_.path() / "outside";
  const auto link = home_.documents() / "swap";
  test::write_text(folder / "cover.jpg", "inside");
  test::write_text(outside / "cover.jpg", "outside");
  fs::create_symlink(outside, link);

  Dispatcher dispatcher(Permissions(default_permission_set(), dirs_), 1);
  dispatcher.add(std::make_unique<FileService>(dirs_, GetParam()));
  const auto run = [&](const Request& request) {
    return dispatcher.dispatch(request, Caller{"main", "quillmere://localhost/"}, no_channels_);
  };
  const Request write = write_request("Quillmere%2Fplanted.jpg", Bytes{'p', 'a', 'g', 'e'});
  const Request read{"plugin:fs|read_file", {{"path", (folder / "cover.jpg").string()}}, std::nullopt, {}};
  const Request mkdir{"plugin:fs|mkdir",
                      {{"path", "Quillmere/sub/deeper"}, {"options", {{"baseDir", 6}, {"recursive", true}}}},
                      std::nullopt,
                      {}};

  int succeeded = 0;
  {
    const std::jthread swapper([&folder, &link](const std::stop_token& stop) {
      while (!stop.stop_requested()) ::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    });
    constexpr int kRounds = 1500;
    for (int round = 0; round < kRounds; ++round) {
      succeeded += run(write).ok ? 1 : 0;
      const Outcome got = run(read);
      if (got.ok) {
        ASSERT_EQ(std::get<Bytes>(got.reply), (Bytes{'i', 'n', 's', 'i', 'd', 'e'})) << "round " << round;
      }
      run(mkdir);
    }
  }
  if (fs::is_symlink(folder)) ::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);

  EXPECT_EQ(names_in(outside), std::vector<std::string>{"cover.jpg"});
  EXPECT_EQ(read_text(outside / "cover.jpg"), "outside");
  EXPECT_GT(succeeded, 0);
  for (const auto& name : names_in(folder)) EXPECT_NE(name.rfind(".qm-", 0), 0U) << "left behind: " << name;
}

INSTANTIATE_TEST_SUITE_P(Walks, FileRace,
                         ::testing::Values(FileService::Walk::Openat2, FileService::Walk::PerFolder),
                         [](const auto& info) {
                           return info.param == FileService::Walk::Openat2 ? "Openat2" : "PerFolder";
                         });

}  // namespace
}  // namespace qm
