/*
 * Tests that the backup commands work inside the "backups" folder of the configuration and nowhere
 * else. The fixture puts a database next to that folder and a file outside the configuration, and
 * the tests try to reach them through odd names, planted links and a linked folder. Afterwards the
 * contents are read straight from disk, not through the commands under test.
 */
#include <sys/stat.h>

#include "bridge/permissions.h"
#include "services/fs_service.h"
#include "test_support.h"

namespace qm {
namespace {
namespace fs = std::filesystem;

// A file that can't be opened reads as empty text, so a deleted file also fails the content
// comparisons.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BackupFolderTest : public test::HostFixture {
 protected:
  // The "backups" folder is left out on purpose of this setup: the first test needs to see what
  // happens before it exists.
  BackupFolderTest() {
    test::write_text(config() / "quillmere.db", "the library");
    test::write_text(home_.path() / "outside.txt", "outside");
  }

  [[nodiscard]] fs::path config() const { return dirs_.app_config(); }
  [[nodiscard]] fs::path backups() const { return config() / "backups"; }

  // The request body is the raw file content, so the name travels beside it in the request's last
  // field, not in the JSON arguments.
  Outcome write(const std::string& name, Bytes bytes) {
    return call(Request{"plugin:fs|backup_write", Json::object(), std::move(bytes), {{"name", name}}});
  }

  std::vector<std::string> listed() {
    std::vector<std::string> names;
    for (const auto& file : ok("plugin:fs|backup_list")) names.push_back(file["name"].get<std::string>());
    return names;
  }

  void expect_untouched() {
    EXPECT_EQ(read_text(config() / "quillmere.db"), "the library");
    EXPECT_EQ(read_text(home_.path() / "outside.txt"), "outside");
  }
};

TEST_F(BackupFolderTest, WritesListsReadsAndRemovesInsideTheBackupsFolderOnly) {
  EXPECT_EQ(ok("plugin:fs|backup_list"), Json::array());  // no folder yet
  ASSERT_TRUE(write("b.zip", Bytes{'z', 'i', 'p'}).ok);   // makes the folder
  ASSERT_TRUE(write("a.json", Bytes{'{', '}'}).ok);
  // Neither an unfinished write's temporary file, nor a folder or a link, is a backup.
  test::write_text(backups() / ".qm-0123456789abcdef.tmp", "half");
  // Both names end in ".zip" like a real backup, so a listing that went by name alone would
  // include them.
  fs::create_directory(backups() / "folder.zip");
  fs::create_symlink(config() / "quillmere.db", backups() / "link.zip");

  const Json files = ok("plugin:fs|backup_list");
  // The folder now holds five entries, of which two are plain finished backups. They were written
  // as b, then a, and are expected in name order.
  ASSERT_EQ(files.size(), 2U) << files.dump();
  EXPECT_EQ(files[0]["name"], "a.json");
  EXPECT_EQ(files[1]["name"], "b.zip");
  EXPECT_EQ(files[1]["size"], 3);
  EXPECT_GT(files[1]["modified"].get<long long>(), 0);

  const Outcome read = call("plugin:fs|backup_read", {{"name", "b.zip"}});
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(std::get<Bytes>(read.reply), (Bytes{'z', 'i', 'p'}));

  ok("plugin:fs|backup_remove", {{"name", "b.zip"}});
  EXPECT_EQ(listed(), std::vector<std::string>{"a.json"});
  EXPECT_FALSE(call("plugin:fs|backup_remove", {{"name", "b.zip"}}).ok);  // already gone
  expect_untouched();
}

TEST_F(BackupFolderTest, RefusesEveryNameThatIsNotAPlainFileInTheFolder) {
  // A real file gives the refused names something to hit. The one with an embedded NUL is 10 bytes
  // long, and code that stopped at the NUL would open "good.zip".
  ASSERT_TRUE(write("good.zip", Bytes{'x'}).ok);
  const std::vector<std::string> refused = {
      "../quillmere.db",
      "..",
      ".",
      "",
      (config() / "quillmere.db").string(),
      "/etc/passwd",
      "sub/../../quillmere.db",
      "%2e%2e%2fquillmere.db",
      ".qm-0123456789abcdef.tmp",
      std::string("good.zip\0x", 10),
      "a b.zip",
      "copia\u00f1.zip",
      std::string(129, 'a'),
  };
  for (const auto& name : refused) {
    EXPECT_FALSE(call("plugin:fs|backup_read", {{"name", name}}).ok) << name;
    EXPECT_FALSE(call("plugin:fs|backup_remove", {{"name", name}}).ok) << name;
    // Where no such file exists, reading and removing would fail anyway; the failed write shows
    // that the name itself is refused.
    EXPECT_FALSE(write(name, Bytes{'p'}).ok) << name;
  }
  EXPECT_FALSE(call(Request{"plugin:fs|backup_write", Json::object(), Bytes{'p'}, {}}).ok);  // no name
  // No refused write left a file behind, and no refused removal took the good one.
  EXPECT_EQ(listed(), std::vector<std::string>{"good.zip"});
  expect_untouched();
}

TEST_F(BackupFolderTest, ALinkPlantedInTheFolderIsNeverFollowed) {
  fs::create_directories(backups());
  fs::create_symlink(config() / "quillmere.db", backups() / "db.zip");
  fs::create_symlink(home_.path() / "outside.txt", backups() / "outside.zip");

  EXPECT_FALSE(call("plugin:fs|backup_read", {{"name", "db.zip"}}).ok);
  EXPECT_FALSE(call("plugin:fs|backup_remove", {{"name", "outside.zip"}}).ok);
  // is_symlink looks at the link itself, so this shows that the refused removal left the entry in
  // place.
  EXPECT_TRUE(fs::is_symlink(backups() / "outside.zip"));
  // A write replaces the link's own entry; the file it pointed at keeps its content.
  ASSERT_TRUE(write("db.zip", Bytes{'n', 'e', 'w'}).ok);
  EXPECT_FALSE(fs::is_symlink(backups() / "db.zip"));
  expect_untouched();
}

TEST_F(BackupFolderTest, ABackupsFolderThatIsALinkIsRefused) {
  fs::create_directories(home_.path() / "elsewhere");
  fs::create_symlink(home_.path() / "elsewhere", backups());
  // With a real file behind the link, the failed read and removal below can't be explained by a
  // missing file.
  test::write_text(home_.path() / "elsewhere/old.zip", "old");

  EXPECT_FALSE(write("new.zip", Bytes{'n'}).ok);
  EXPECT_FALSE(call("plugin:fs|backup_list").ok);
  EXPECT_FALSE(call("plugin:fs|backup_read", {{"name", "old.zip"}}).ok);
  EXPECT_FALSE(call("plugin:fs|backup_remove", {{"name", "old.zip"}}).ok);
  EXPECT_FALSE(fs::exists(home_.path() / "elsewhere/new.zip"));
  EXPECT_EQ(read_text(home_.path() / "elsewhere/old.zip"), "old");
}

TEST_F(BackupFolderTest, FileCommandsStillReachNothingOfTheConfigurationFolder) {
  // The Documents scope is unchanged: the database is out of its reach by any path.
  EXPECT_FALSE(call("plugin:fs|read_file", {{"path", (config() / "quillmere.db").string()}}).ok);
  EXPECT_FALSE(call("plugin:fs|read_file", {{"path", (backups() / "x.zip").string()}}).ok);
  // The command itself has to fail; a successful reply saying that the path doesn't exist would
  // not pass.
  EXPECT_FALSE(call("plugin:fs|exists", {{"path", "backups"}, {"options", {{"baseDir", 13}}}}).ok);
}

}  // namespace
}  // namespace qm
