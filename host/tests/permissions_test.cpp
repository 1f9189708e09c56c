#include "bridge/permissions.h"

#include "test_support.h"

namespace qm {
namespace {

TEST(OwnPage, OriginMustMatchExactly) {
  const std::string origin = "quillmere://localhost";
  for (const char* page :
       {"quillmere://localhost", "quillmere://localhost/", "quillmere://localhost/novelas/editor?id=3",
        "quillmere://localhost?x", "quillmere://localhost#a"}) {
    EXPECT_TRUE(is_own_page(page, origin)) << page;
  }
  for (const char* page : {"quillmere://localhost.evil.com/", "quillmere://localhost:8080/",
                           "quillmere://localhostx/", "https://quillmere://localhost/", "http://localhost/",
                           "https://example.com/quillmere://localhost", "data:text/html,<p>x</p>",
                           "about:blank", "", "QUILLMERE://localhost/", "quillmere://evil/localhost"}) {
    EXPECT_FALSE(is_own_page(page, origin)) << page;
  }
}

class PermissionCheck : public test::HostFixture {};

TEST_F(PermissionCheck, RefusesUngrantedCommandsForeignPagesAndOtherWindows) {
  EXPECT_TRUE(call("plugin:app|version").ok);
  EXPECT_FALSE(call("plugin:sql|close", {{"db", "sqlite:quillmere.db"}}).ok);
  EXPECT_FALSE(call("plugin:fs|remove", {{"path", "x"}, {"options", {{"baseDir", 6}}}}).ok);
  EXPECT_FALSE(call("plugin:fs|read_dir", {{"path", "x"}, {"options", {{"baseDir", 6}}}}).ok);
  EXPECT_FALSE(call("plugin:window|close").ok);
  EXPECT_FALSE(call("plugin:app|version", {}, "https://example.com/").ok);
  EXPECT_FALSE(call("plugin:app|version", {}, "about:blank").ok);
  EXPECT_FALSE(call("plugin:app|version", {}, "data:text/html,x").ok);
  EXPECT_FALSE(call("plugin:app|version", {}, "quillmere://localhost.evil/").ok);
  const Request request{"plugin:app|version", Json::object(), std::nullopt, {}};
  EXPECT_FALSE(dispatcher_->dispatch(request, Caller{"other", "quillmere://localhost/"}, no_channels_).ok);
}

TEST_F(PermissionCheck, FileScopeIsTheDocumentsFolder) {
  std::filesystem::create_directories(home_.documents() / "Quillmere");
  std::filesystem::create_directories(home_.path() / "Downloads");
  test::write_text(home_.path() / "secret.txt", "secret");
  const Json documents = {{"baseDir", 6}};
  const auto docs = home_.documents().string();

  // Allowed: relative below Documents, absolute below Documents, dots that stay inside.
  EXPECT_TRUE(call("plugin:fs|exists", {{"path", "Quillmere"}, {"options", documents}}).ok);
  EXPECT_TRUE(call("plugin:fs|exists", {{"path", docs + "/Quillmere/a.jpg"}}).ok);
  EXPECT_TRUE(
      call("plugin:fs|exists", {{"path", "Quillmere/../Quillmere/a.jpg"}, {"options", documents}}).ok);

  struct Attempt {
    Json args;
    const char* why;
  };
  const std::vector<Attempt> refused = {
      {{{"path", "../secret.txt"}, {"options", documents}}, "dot-dot out of Documents"},
      {{{"path", "Quillmere/../../secret.txt"}, {"options", documents}}, "dot-dot deeper"},
      {{{"path", "%2e%2e/secret.txt"}, {"options", documents}}, "encoded dot-dot"},
      {{{"path", "Quillmere/%2E%2E/%2e%2e/secret.txt"}, {"options", documents}}, "encoded upper case"},
      {{{"path", std::string("Quillmere/a\0b", 13)}, {"options", documents}}, "NUL byte"},
      {{{"path", home_.path().string() + "/secret.txt"}}, "absolute outside"},
      {{{"path", "/etc/passwd"}}, "system file"},
      {{{"path", docs}}, "Documents itself"},
      {{{"path", docs + "x/file"}}, "look-alike prefix"},
      {{{"path", "secret.txt"}, {"options", {{"baseDir", 21}}}}, "home base folder"},
      {{{"path", "x.pdf"}, {"options", {{"baseDir", 7}}}}, "Downloads folder"},
      {{{"path", "Quillmere/a.jpg"}}, "relative without baseDir"},
      {{{"path", "Quillmere/a.jpg"}, {"options", {{"baseDir", 99}}}}, "unknown baseDir"},
  };
  for (const auto& attempt : refused) {
    const Outcome outcome = call("plugin:fs|exists", attempt.args);
    EXPECT_FALSE(outcome.ok) << attempt.why;
  }
}

TEST_F(PermissionCheck, LinksInsideDocumentsCannotReachOutside) {
  std::filesystem::create_directories(home_.documents());
  test::write_text(home_.path() / "secret.txt", "secret");
  std::filesystem::create_symlink(home_.path(), home_.documents() / "escape");
  std::filesystem::create_symlink(home_.path() / "secret.txt", home_.documents() / "secret-link.txt");

  EXPECT_FALSE(
      call("plugin:fs|read_file", {{"path", (home_.documents() / "escape/secret.txt").string()}}).ok);
  EXPECT_FALSE(call("plugin:fs|read_file", {{"path", (home_.documents() / "secret-link.txt").string()}}).ok);

  Request write{"plugin:fs|write_file",
                Json::object(),
                Bytes{'x'},
                {{"path", "escape%2Fplanted.txt"}, {"options", R"({"baseDir":6})"}}};
  EXPECT_FALSE(call(write).ok);
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "planted.txt"));
}

}  // namespace
}  // namespace qm
