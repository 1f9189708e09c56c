/*
 * Checks how the application is put together at startup: the order of the dispatcher's services,
 * the commands a page can reach, the fixed configuration values and the accepted version syntax.
 * The order test builds its own dispatcher over fakes, while the command test goes through the one
 * that the shared host fixture owns. The last two tests need no dispatcher, because they look at
 * plain values returned by build_config and is_semantic_version.
 */
#include "app/config.h"
#include "test_support.h"

namespace qm {
namespace {

TEST(Startup, ServicesAreRegisteredInTheirFixedOrder) {
  const test::TempHome home;
  const Dirs dirs = home.dirs();
  AppConfig config;
  config.permissions = default_permission_set();
  ResourceTable resources;
  test::FakeDesktop desktop;
  test::FakeCredentialStore credentials;
  // The desktop is passed twice because FakeDesktop implements both the window control and the
  // desktop interface. The other locals are declared first, so they outlive the dispatcher built
  // over them.
  const auto dispatcher = build_dispatcher({config, dirs, resources, desktop, desktop, credentials}, 1);
  const std::vector<std::string> expected = {"app",     "path",    "window", "resources", "shell",
                                             "process", "updater", "sql",    "fs",        "credentials"};
  // Vector equality compares length and position, so adding, dropping or moving a service means
  // changing this list too.
  EXPECT_EQ(dispatcher->service_names(), expected);
}

// The commands the page may send, each declared by exactly one service.
class CommandSurface : public test::HostFixture {};

TEST_F(CommandSurface, EveryPageCommandIsDeclared) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> surface = {
      {"sql", {"load", "execute", "select", "batch"}},
      {"fs", {"write_file", "read_file", "exists", "mkdir"}},
      {"path",
       {"resolve_directory", "join", "resolve", "normalize", "dirname", "extname", "basename",
        "is_absolute"}},
      {"app", {"version", "name", "identifier", "bundle_type"}},
      {"shell", {"open"}},
      {"process", {"restart", "exit"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
      {"window",
       {"set_fullscreen", "title", "inner_size", "outer_size", "inner_position", "outer_position",
        "scale_factor", "is_fullscreen", "is_maximized", "is_minimized", "is_visible", "is_focused",
        "is_decorated", "is_resizable", "theme", "current_monitor", "primary_monitor", "available_monitors"}},
      {"resources", {"close"}},
      {"credentials", {"get", "set", "delete"}},
  };
  for (const auto& [service, commands] : surface) {
    for (const auto& name : commands) {
      // A foreign page is refused by the caller check, which only declared commands reach.
      const std::string command = "plugin:" + service + "|" + name;
      // The arguments stay empty because the refusal has to come before they matter: fs write_file
      // without a path must still give this exact text.
      EXPECT_EQ(call(command, Json::object(), "https://example.com/").error,
                command + " not allowed: only the application's own pages may call it");
    }
  }
}

TEST(Startup, ConfigurationHoldsTheFixedIdentityAndWindow) {
  const AppConfig config = build_config();
  EXPECT_EQ(config.identity.product_name, "quillmere");
  EXPECT_EQ(config.identity.version, "1.0.0");
  EXPECT_EQ(config.identity.identifier, "com.quillmere.app");
  EXPECT_EQ(config.window.label, "main");
  EXPECT_EQ(config.window.title, "Quillmere");
  EXPECT_EQ(config.window.width, 800.0);
  EXPECT_EQ(config.window.height, 600.0);
  EXPECT_EQ(config.window.url, "index.html");
  EXPECT_EQ(config.icons.size(), 5U);
  // With no endpoint an update check is refused, which the updater tests cover.
  EXPECT_TRUE(config.updater.endpoints.empty());
  EXPECT_FALSE(config.bundle.empty());
}

TEST(Startup, VersionMustBeSemantic) {
  for (const char* v : {"1.0.0", "0.1.2-beta.1", "1.0.0+build.7", "10.20.30-rc.1+x"}) {
    EXPECT_TRUE(is_semantic_version(v)) << v;
  }
  // These fail for a missing third number, a leading "v", a leading zero, an empty pre-release and
  // an empty string. The updater's own parser differs in accepting a leading "v".
  for (const char* v : {"1.0", "v1.0.0", "01.0.0", "1.0.0-", ""}) EXPECT_FALSE(is_semantic_version(v)) << v;
}

}  // namespace
}  // namespace qm
