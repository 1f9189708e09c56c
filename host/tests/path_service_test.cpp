#include "test_support.h"

namespace qm {
namespace {

class PathServiceTest : public test::HostFixture {};

TEST_F(PathServiceTest, BaseDirectories) {
  const auto home = home_.path();
  EXPECT_EQ(ok("plugin:path|resolve_directory", {{"directory", 6}}), (home / "Documents").string());
  EXPECT_EQ(ok("plugin:path|resolve_directory", {{"directory", 7}}), (home / "Downloads").string());
  EXPECT_EQ(ok("plugin:path|resolve_directory", {{"directory", 13}}),
            (home / ".config/com.quillmere.app").string());
  EXPECT_EQ(ok("plugin:path|resolve_directory", {{"directory", 6}, {"path", "Quillmere"}}),
            (home / "Documents/Quillmere").string());
  EXPECT_EQ(ok("plugin:path|resolve_directory", {{"directory", 21}}), home.string());
  for (int code = 1; code <= 23; ++code) {
    if (code == 22) continue;  // the runtime folder needs XDG_RUNTIME_DIR
    EXPECT_TRUE(call("plugin:path|resolve_directory", {{"directory", code}}).ok) << code;
  }
  EXPECT_FALSE(call("plugin:path|resolve_directory", {{"directory", 0}}).ok);
  EXPECT_FALSE(call("plugin:path|resolve_directory", {{"directory", "6"}}).ok);
}

TEST_F(PathServiceTest, TextOperations) {
  EXPECT_EQ(ok("plugin:path|join", {{"paths", {"/home/w/Documents", "Quillmere", "covers/a.jpg"}}}),
            "/home/w/Documents/Quillmere/covers/a.jpg");
  EXPECT_EQ(ok("plugin:path|normalize", {{"path", "/a/./b/../c/"}}), "/a/c");
  EXPECT_EQ(ok("plugin:path|dirname", {{"path", "/a/b/c.jpg"}}), "/a/b");
  EXPECT_EQ(ok("plugin:path|extname", {{"path", "/a/b/c.tar.jpg"}}), "jpg");
  EXPECT_EQ(ok("plugin:path|basename", {{"path", "/a/b/c.jpg"}}), "c.jpg");
  EXPECT_EQ(ok("plugin:path|basename", {{"path", "/a/b/c.jpg"}, {"ext", ".jpg"}}), "c");
  EXPECT_EQ(ok("plugin:path|is_absolute", {{"path", "/a"}}), true);
  EXPECT_EQ(ok("plugin:path|is_absolute", {{"path", "a"}}), false);
  EXPECT_FALSE(call("plugin:path|join", {{"paths", {"a", 3}}}).ok);
}

}  // namespace
}  // namespace qm
