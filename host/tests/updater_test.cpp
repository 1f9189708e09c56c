/*
 * Tests the updater step by step: ordering versions, verifying minisign signatures, unpacking a
 * package, swapping the installed folder and answering the check command. Packages are built in
 * memory by tar_gz from lists of Entry values, with good_entries as the valid baseline and single
 * bad entries added to provoke a refusal. The signature tests run the external minisign program,
 * so it has to be on the path. Installer tests compare tree listings taken before and after, to
 * show that a failed update changed nothing.
 */
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "services/updater/install.h"
#include "services/updater/minisign.h"
#include "services/updater/release_settings.h"
#include "services/updater/unpack.h"
#include "services/updater/updater_service.h"
#include "services/updater/version.h"
#include "test_support.h"

namespace qm {
namespace {
namespace fs = std::filesystem;
using updater::Version;

// ---------------------------------------------------------------- helpers

Bytes read_bytes(const fs::path& file) {
  // A file that cannot be opened yields no bytes, so a missing file reads the same as an empty
  // one.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const fs::path& file) {
  const Bytes b = read_bytes(file);
  return {b.begin(), b.end()};
}

// ASSERT_EQ needs a function returning void, and on failure it leaves this helper only; the caller
// carries on.
void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Every name, kind, mode, link target and byte below `root`: equal listings
// mean a byte-identical tree.
std::string tree(const fs::path& root) {
  std::ostringstream out;
  // symlink_status does not follow links, so a dangling link at the root still counts as present.
  // The marker keeps a missing root apart from an empty folder, which lists as an empty string.
  if (!fs::exists(fs::symlink_status(root))) return "<missing>";
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto& p = it->path();
    struct stat st {};
    ::lstat(p.c_str(), &st);
    // lstat describes a link itself and not its target. The octal mode holds the file type as well
    // as the permissions, so a regular file with 0644 prints as 100644.
    out << fs::relative(p, root).string() << ' ' << std::oct << st.st_mode << std::dec;
    if (S_ISLNK(st.st_mode)) out << " -> " << fs::read_symlink(p).string();
    if (S_ISREG(st.st_mode)) out << " = " << read_text(p);
    out << '\n';
  }
  return out.str();
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before tests compare them
  // with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// One tar entry as a test writes it; the package is built exactly as listed.
struct Entry {
  std::string path{};
  // The defaults describe a regular file with mode 0644, so an ordinary entry needs just a path
  // and content.
  mode_t type = AE_IFREG;
  std::string content{};
  std::string link{};  // symlink target
  // When set, the entry is written as a hard link without data, and its type stays at the
  // regular-file default. The target is named from the archive's root, top folder included.
  std::string hardlink{};
  mode_t perm = 0644;
};

Bytes tar_gz(const std::vector<Entry>& entries) {
  // The output buffer is fixed at 1 MiB and does not grow, so the compressed package has to fit in
  // it. libarchive counts the bytes written in `used`.
  Bytes out(std::size_t{1} << 20);
  std::size_t used = 0;
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  archive_write_add_filter_gzip(a);
  archive_write_open_memory(a, out.data(), out.size(), &used);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_filetype(entry, e.type);
    archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : e.perm);
    if (!e.link.empty()) archive_entry_set_symlink(entry, e.link.c_str());
    if (!e.hardlink.empty()) archive_entry_set_hardlink(entry, e.hardlink.c_str());
    if (e.type == AE_IFCHR) archive_entry_set_rdev(entry, makedev(1, 3));
    // The size in the header has to match the data that follows. The content "version 1.0.1"
    // declares 13 bytes, while folders, links and devices declare 0 and write none.
    archive_entry_set_size(entry, e.type == AE_IFREG && e.hardlink.empty() ? e.content.size() : 0);
    archive_write_header(a, entry);
    if (e.type == AE_IFREG && e.hardlink.empty()) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // Closing flushes the gzip filter and the end of the archive into the buffer, so `used` is final
  // only after this call and the resize must come later.
  archive_write_close(a);
  archive_write_free(a);
  out.resize(used);
  return out;
}

// A small, good application folder: a program, data, an in-tree link.
std::vector<Entry> good_entries(const std::string& version) {
  // Order matters here: the hard link comes last because its target, data/notes.txt, has to be
  // unpacked before it. The symlink target is relative to its own folder, so "../data/notes.txt"
  // goes from lib up to the top folder and down into data.
  return {{.path = "quillmere/", .type = AE_IFDIR},
          {.path = "quillmere/.app-folder", .content = "quillmere\n"},
          {.path = "quillmere/quillmere", .content = "#!/bin/sh\necho " + version + "\n", .perm = 0755},
          {.path = "quillmere/data/", .type = AE_IFDIR},
          {.path = "quillmere/data/notes.txt", .content = "version " + version},
          {.path = "quillmere/lib/", .type = AE_IFDIR},
          {.path = "quillmere/lib/notes.txt", .type = AE_IFLNK, .link = "../data/notes.txt"},
          {.path = "quillmere/lib/same.txt", .hardlink = "quillmere/data/notes.txt"}};
}

// ---------------------------------------------------------------- versions

TEST(UpdaterVersion, OrdersAsSemanticVersions) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Numeric parts compare as numbers, so beta.2 comes before beta.11 and 1.9.0 before 1.10.0. A
  // number ranks below a word, and a longer pre-release ranks above its own prefix. Build metadata
  // counts too, which goes beyond semantic version precedence: "+build.2" beats "+build.1", and
  // "+b" beats having none. Leading "v" characters are skipped, even two of them.
  for (const Case& c : std::vector<Case>{{"v1.0.1", "1.0.0", 1},
                                         {"1.0.0", "1.0.0", 0},
                                         {"0.9.9", "1.0.0", -1},
                                         {"1.0.1-beta.1", "1.0.0", 1},
                                         {"1.0.0-beta.1", "1.0.0", -1},
                                         {"1.0.0-alpha", "1.0.0-alpha.1", -1},
                                         {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
                                         {"1.0.0-beta.2", "1.0.0-beta.11", -1},
                                         {"1.0.0-rc.1", "1.0.0-beta.11", 1},
                                         {"1.10.0", "1.9.0", 1},
                                         {"1.0.0+build.2", "1.0.0+build.1", 1},
                                         {"1.0.0+b", "1.0.0", 1},
                                         {"vv2.0.0", "1.99.99", 1}}) {
    const auto a = Version::parse(c.a);
    const auto b = Version::parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const int got = updater::compare(*a, *b);
    // Reduces the result to its sign, so compare may return any magnitude: 5 gives 1 - 0 = 1 and
    // -3 gives 0 - 1 = -1.
    EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " vs " << c.b;
  }
  // "1.0.0-01" fails because a numeric pre-release part may not start with a zero, and "1.0.0-"
  // and "1.0.0+" because the part after the sign is empty.
  for (const char* bad : {"1.0", "01.0.0", "1.0.0-", "1.0.0-01", "1.0.0+", "x.y.z", "1.0.0.0", ""}) {
    EXPECT_FALSE(Version::parse(bad)) << bad;
  }
}

// ---------------------------------------------------------------- signatures

// A throw-away minisign key pair (no password) and a second, foreign one.
class Signing : public ::testing::Test {
 protected:
  // Runs once for the suite, so the key pairs are made a single time and shared by its tests. The
  // -W option leaves the secret key without a password, so that signing never stops to prompt.
  static void SetUpTestSuite() {
    dir_ = new test::TempHome();  // NOLINT: lives for the suite
    for (const char* name : {"release", "other"}) {
      run("minisign -G -W -f -p " + (dir_->path() / (std::string(name) + ".pub")).string() + " -s " +
          (dir_->path() / (std::string(name) + ".key")).string() + " >/dev/null");
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  // Encodes the whole .pub file, comment line included, since that is the form verify_minisign is
  // given.
  static std::string pubkey(const std::string& name = "release") {
    return base64_encode(read_bytes(dir_->path() / (name + ".pub")));
  }

  // The base64 of the signature file minisign writes for `message`.
  static std::string sign(const Bytes& message, const std::string& comment, const std::string& key = "release",
                          bool legacy = false) {
    const fs::path file = dir_->path() / "message";
    // The temporary stream is closed at the end of this statement, so the message is complete on
    // disk before minisign reads it. Each call reuses the same file names, which works because the
    // signature is read back before returning.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(message.data()),
                                               static_cast<std::streamsize>(message.size()));
    // The trusted comment goes to the shell inside single quotes, so it must not contain one. The
    // -l option asks for the legacy signature form instead of the prehashed one.
    const std::string command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
                                (dir_->path() / (key + ".key")).string() + " -m " + file.string() + " -t '" +
                                comment + "' >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return base64_encode(read_bytes(fs::path(file.string() + ".minisig")));
  }

  // The base64 wraps a complete text file, so it is decoded, changed as text by the callback and
  // encoded again.
  static std::string edit_signature(const std::string& sig_b64, const std::function<void(std::string&)>& edit) {
    const Bytes raw = base64_decode(sig_b64);
    std::string text(raw.begin(), raw.end());
    edit(text);
    return base64_encode(Bytes(text.begin(), text.end()));
  }

  static test::TempHome* dir_;
};
test::TempHome* Signing::dir_ = nullptr;

TEST_F(Signing, AcceptsBothFormsAndAnswersTheTrustedComment) {
  const Bytes message = tar_gz(good_entries("1.0.1"));
  for (const bool legacy : {false, true}) {
    EXPECT_EQ(updater::verify_minisign(pubkey(), sign(message, "version:1.0.1", "release", legacy), message),
              "version:1.0.1")
        << (legacy ? "legacy" : "prehashed");
  }
}

TEST_F(Signing, RefusesEveryTamperedInput) {
  const Bytes message = tar_gz(good_entries("1.0.1"));
  const std::string good = sign(message, "version:1.0.1");
  Bytes flipped = message;
  // Flips one bit in the middle, so the length stays the same and only the content differs.
  flipped[flipped.size() / 2] ^= 0x01;
  // Same key id and signature, another trusted comment: the global signature fails.
  const std::string other_comment = edit_signature(good, [](std::string& text) {
    // 13 is the length of "version:1.0.1"; the replacement is just as long, so the rest of the
    // file keeps its place.
    text.replace(text.find("version:1.0.1"), 13, "version:9.9.9");
  });
  // A signature byte changed inside the base64 signature line.
  const std::string bad_sig = edit_signature(good, [](std::string& text) {
    // The first line is the untrusted comment, so the signature starts after the first newline.
    // Character 20 of that line begins byte 15 of the decoded data, beyond the 2 bytes of
    // algorithm and 8 of key id, so the change hits the signature itself. Choosing between A and B
    // makes sure the character really changes.
    const auto line = text.find('\n') + 1;
    text[line + 20] = text[line + 20] == 'A' ? 'B' : 'A';
  });
  struct Case {
    const char* what;
    std::string pubkey;
    std::string signature;
    // A pointer saves copying the package into each case; both messages outlive the loop.
    const Bytes* message;
  };
  for (const Case& c : std::vector<Case>{{"flipped byte", pubkey(), good, &flipped},
                                         {"other key", pubkey(), sign(message, "version:1.0.1", "other"), &message},
                                         {"checked with other key", pubkey("other"), good, &message},
                                         {"edited trusted comment", pubkey(), other_comment, &message},
                                         {"edited signature", pubkey(), bad_sig, &message},
                                         {"not base64", pubkey(), "%%%", &message},
                                         {"no key", "", good, &message}}) {
    EXPECT_THROW(updater::verify_minisign(c.pubkey, c.signature, *c.message), CommandError) << c.what;
  }
}

// ---------------------------------------------------------------- unpacking

class Unpacking : public ::testing::Test {
 protected:
  // The parent "place" holds nothing but "new", so anything unpacked to "../" shows up as a second
  // name beside it.
  fs::path destination() {
    const fs::path dest = home_.path() / "place" / "new";
    fs::create_directories(dest);
    return dest;
  }
  test::TempHome home_;
};

TEST_F(Unpacking, UnpacksFilesFoldersAndInTreeLinksWithoutTheTopFolder) {
  const fs::path dest = destination();
  // The leading "quillmere/" is dropped, so "quillmere/data/notes.txt" lands at data/notes.txt
  // below the destination.
  updater::unpack_package(tar_gz(good_entries("1.0.1")), dest);
  EXPECT_EQ(read_text(dest / "quillmere"), "#!/bin/sh\necho 1.0.1\n");
  EXPECT_NE(fs::status(dest / "quillmere").permissions() & fs::perms::owner_exec, fs::perms::none);
  // The link text must be kept exactly as packed; the next check reads through it to show that it
  // resolves inside the new tree.
  EXPECT_EQ(fs::read_symlink(dest / "lib/notes.txt"), "../data/notes.txt");
  EXPECT_EQ(read_text(dest / "lib/notes.txt"), "version 1.0.1");
  // Two names share the file: data/notes.txt and the hard link lib/same.txt.
  EXPECT_EQ(fs::hard_link_count(dest / "data/notes.txt"), 2U);
}

TEST_F(Unpacking, RefusesEntriesThatEscapeOrAreNotFilesFoldersOrLinks) {
  // Cases start with this valid top folder, so the refusal has to come from an entry after it.
  const Entry top{.path = "quillmere/", .type = AE_IFDIR};
  // Link targets are judged by where they lead. "x/../../evil" from the top folder enters x,
  // returns, and then climbs one level out, although it does not begin with "..". In the
  // write-through case the link to sub stays inside the tree, yet an entry placed beneath that
  // link is still refused.
  const std::vector<std::pair<const char*, std::vector<Entry>>> cases = {
      {"parent path", {top, {.path = "../evil", .content = "x"}}},
      {"inner parent path", {top, {.path = "quillmere/../../evil", .content = "x"}}},
      {"absolute path", {top, {.path = "/tmp/evil", .content = "x"}}},
      {"symlink to /etc", {top, {.path = "quillmere/etc", .type = AE_IFLNK, .link = "/etc"}}},
      {"symlink climbing out", {top, {.path = "quillmere/up", .type = AE_IFLNK, .link = "../../evil"}}},
      {"symlink climbing late", {top, {.path = "quillmere/a", .type = AE_IFLNK, .link = "x/../../evil"}}},
      {"hard link out", {top, {.path = "quillmere/h", .hardlink = "../evil"}}},
      {"hard link to a system file", {top, {.path = "quillmere/h", .hardlink = "/etc/passwd"}}},
      {"write through a link",
       {top,
        {.path = "quillmere/sub/", .type = AE_IFDIR},
        {.path = "quillmere/link", .type = AE_IFLNK, .link = "sub"},
        {.path = "quillmere/link/file", .content = "x"}}},
      {"device", {top, {.path = "quillmere/null", .type = AE_IFCHR}}},
      {"fifo", {top, {.path = "quillmere/pipe", .type = AE_IFIFO}}},
      {"second top folder", {top, {.path = "other/file", .content = "x"}}},
      {"entry twice", {top, {.path = "quillmere/f", .content = "a"}, {.path = "quillmere/f", .content = "b"}}},
  };
  for (const auto& [what, entries] : cases) {
    const fs::path dest = destination();
    EXPECT_THROW(updater::unpack_package(tar_gz(entries), dest), CommandError) << what;
    // Nothing was made outside the destination.
    EXPECT_EQ(names_in(dest.parent_path()), std::vector<std::string>{"new"}) << what;
    // Entries before the bad one may already be unpacked, so the folder is cleared to give the
    // next case an empty destination.
    fs::remove_all(dest);
  }
  // Input that is no archive at all must end in the same error type as a bad entry.
  EXPECT_THROW(updater::unpack_package(Bytes{'n', 'o', 't'}, destination()), CommandError);
}

// ---------------------------------------------------------------- installing

class Installing : public ::testing::Test {
 protected:
  // Lays out an installed version 1.0.0 with the marker file, the program and one data file. It
  // has no lib folder, so one found later must come from the new package.
  Installing() {
    fs::create_directories(folder_ / "data");
    test::write_text(folder_ / ".app-folder", "quillmere\n");
    test::write_text(folder_ / "quillmere", "#!/bin/sh\necho 1.0.0\n");
    test::write_text(folder_ / "data/notes.txt", "version 1.0.0");
  }
  test::TempHome home_;
  // Holds just the application folder at the start, so a work or backup folder left beside it is
  // easy to see.
  fs::path prefix_ = home_.path() / "prefix/lib";
  fs::path folder_ = prefix_ / "quillmere";
};

TEST_F(Installing, SwapsTheFolderAndLeavesNothingBehind) {
  updater::install_package(tar_gz(good_entries("1.0.1")), folder_);
  EXPECT_EQ(read_text(folder_ / "quillmere"), "#!/bin/sh\necho 1.0.1\n");
  // Reading through the link shows that it still resolves after the new tree has been moved into
  // place.
  EXPECT_EQ(read_text(folder_ / "lib/notes.txt"), "version 1.0.1");
  EXPECT_EQ(names_in(prefix_), std::vector<std::string>{"quillmere"});
}

TEST_F(Installing, AFailedUnpackLeavesTheInstalledTreeByteIdentical) {
  // Lists the parent and not just the application folder, so leftovers beside it would show as a
  // difference too.
  const std::string before = tree(prefix_);
  auto entries = good_entries("1.0.1");
  entries.push_back({.path = "quillmere/escape", .type = AE_IFLNK, .link = "/etc"});  // after good files
  EXPECT_THROW(updater::install_package(tar_gz(entries), folder_), CommandError);
  EXPECT_EQ(tree(prefix_), before);
}

TEST_F(Installing, AFolderTheUserCannotWriteToAsksForAdministratorRights) {
  // The installation's parent is closed to the person running the update (as
  // root, the child below runs as "nobody"). Without a polkit agent (or
  // pkexec) nobody can give the password: the same as cancelling the prompt.
  fs::permissions(home_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  // Mode 0755, as on the home folder above, which mkdtemp had created as 0700. An unprivileged
  // child can then reach the installation, but cannot write to a parent folder it does not own.
  fs::permissions(prefix_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  const std::string before = tree(prefix_);
  const Bytes package = tar_gz(good_entries("1.0.1"));
  // The child gives up its rights for good, so the install runs there and the parent keeps its own
  // for restoring and comparing.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first, because after setuid the process may no longer change it.
    // Exit code 2 marks a failure to drop the rights.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    // A person who is not root owns this folder, so its write bit is removed to close it. After a
    // drop from root this call has no effect, since the folder still belongs to root and 0755
    // already shuts the child out.
    if (::geteuid() != 0) ::chmod(prefix_.c_str(), 0555);
    // A test failure noted in the child would not reach the parent, so the result travels as an
    // exit code. Leaving through _exit also skips the destructors, which would otherwise delete
    // the home folder the parent still needs.
    std::string error;
    try {
      updater::install_package(package, folder_);
    } catch (const CommandError& e) {
      error = e.what();
    }
    ::_exit(error == "Failed to move the new app into place" ? 0 : 1);
  }
  // The parent waits before it reopens the folder, so the child never gains write access halfway
  // through. Without that reopening, a person who is not root could not delete the temporary home
  // afterwards.
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(prefix_.c_str(), 0755);
  // Exit code 0 means the expected message came back, and 1 means another error or none. A child
  // killed by a signal fails the first half of the condition.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(tree(prefix_), before);
}

// ---------------------------------------------------------------- the service

class UpdaterCommands : public test::HostFixture {
 protected:
  // Builds a separate dispatcher holding just the updater, because the fixture's own was already
  // built from a configuration without these endpoints. The given site replaces what the service
  // would otherwise find out about the installation.
  Outcome check_with(UpdaterConfig config, UpdaterSite site = {}) {
    Dispatcher dispatcher(Permissions(config_.permissions, dirs_), 1);
    dispatcher.add(std::make_unique<UpdaterService>(std::move(config), "1.0.0", resources_, std::move(site)));
    const Request request{"plugin:updater|check", Json::object(), std::nullopt, {}};
    return dispatcher.dispatch(request, Caller{"main", "quillmere://localhost/index.html"}, no_channels_);
  }
};

TEST_F(UpdaterCommands, CheckRefusesWithoutAnHttpsEndpoint) {
  EXPECT_EQ(check_with({}).error, "Updater does not have any endpoints set.");
  // A plain http endpoint has to be refused twice: by the command, as an error outcome, and by
  // check_updater_config, as an exception.
  UpdaterConfig plain{.endpoints = {"http://127.0.0.1:9/latest.json"}};
  const Outcome outcome = check_with(plain);
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("HTTPS"), std::string::npos) << outcome.error;
  EXPECT_THROW(check_updater_config(plain), std::invalid_argument);
  EXPECT_NO_THROW(check_updater_config({.endpoints = {"https://releases.example/latest.json"}}));
}

TEST_F(UpdaterCommands, AnInstallationOfTheSystemsPackageManagerIsLeftToIt) {
  const fs::path info = home_.path() / "dpkg-info";
  // Imitates a dpkg file list, with one installed path per line. It names the program's full path,
  // which is what makes the installation count as packaged.
  test::write_text(info / "quillmere.list", "/.\n/usr\n/usr/lib/quillmere\n/usr/lib/quillmere/quillmere\n");
  UpdaterSite site{.installation = [] {
                     return updater::Installation{"/usr/lib/quillmere/quillmere", "/usr/lib/quillmere"};
                   },
                   .dpkg_info = info};
  // The endpoint is a valid https one, so the refusal must come from the package manager check and
  // not from the endpoint rule.
  const Outcome outcome = check_with({.endpoints = {"https://127.0.0.1:9/latest.json"}}, site);
  EXPECT_NE(outcome.error.find("gestor de paquetes del sistema"), std::string::npos) << outcome.error;
  // The file name is the same but its folder is not in the list, so ownership has to be decided by
  // the whole path.
  EXPECT_FALSE(updater::owned_by_system_package("/opt/quillmere/quillmere", info));
}

}  // namespace
}  // namespace qm
