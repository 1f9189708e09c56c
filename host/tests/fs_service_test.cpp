#include "test_support.h"

namespace qm {
namespace {

class FileServiceTest : public test::HostFixture {
 protected:
  Outcome write(const std::string& encoded_path, Bytes bytes,
                const std::string& options = R"({"baseDir":6})") {
    return call(Request{"plugin:fs|write_file",
                        Json::object(),
                        std::move(bytes),
                        {{"path", encoded_path}, {"options", options}}});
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
}

TEST_F(FileServiceTest, DocumentsFollowTheXdgUserDirsFile) {
  test::write_text(home_.path() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
  std::filesystem::create_directories(home_.path() / "Documentos");
  EXPECT_EQ(ok("plugin:path|resolve_directory", {{"directory", 6}}), (home_.path() / "Documentos").string());
  EXPECT_TRUE(write("nota.txt", Bytes{'x'}).ok);
  EXPECT_TRUE(std::filesystem::exists(home_.path() / "Documentos/nota.txt"));
}

}  // namespace
}  // namespace qm
