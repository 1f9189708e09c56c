// Runs against the real Secret Service: the test command starts a private
// D-Bus session with an unlocked, empty keyring (see with_keyring.sh).
#include "services/credentials_service.h"
#include "test_support.h"

namespace qm {
namespace {

class CredentialsTest : public test::HostFixture {
 protected:
  CredentialsTest() {
    config_.identity.identifier = "com.quillmere.test";
    store_ = platform::create_secret_service_store(config_.identity.identifier);
    dispatcher_ = build_dispatcher({config_, dirs_, resources_, desktop_, desktop_, *store_}, 1);
  }
  std::unique_ptr<platform::CredentialStore> store_;
};

TEST_F(CredentialsTest, StoresReplacesAndRemovesOneKeyPerProvider) {
  EXPECT_EQ(ok("plugin:credentials|get", {{"provider", "openai"}}), nullptr);
  ok("plugin:credentials|set", {{"provider", "openai"}, {"secret", "sk-first"}});
  ok("plugin:credentials|set", {{"provider", "claude"}, {"secret", "sk-ant-ñ"}});
  ok("plugin:credentials|set", {{"provider", "openai"}, {"secret", "sk-second"}});
  EXPECT_EQ(ok("plugin:credentials|get", {{"provider", "openai"}}), "sk-second");
  EXPECT_EQ(ok("plugin:credentials|get", {{"provider", "claude"}}), "sk-ant-ñ");
  EXPECT_EQ(ok("plugin:credentials|get", {{"provider", "gemini"}}), nullptr);

  ok("plugin:credentials|delete", {{"provider", "openai"}});
  EXPECT_EQ(ok("plugin:credentials|get", {{"provider", "openai"}}), nullptr);
  EXPECT_EQ(ok("plugin:credentials|get", {{"provider", "claude"}}), "sk-ant-ñ");
  ok("plugin:credentials|delete", {{"provider", "claude"}});
}

TEST_F(CredentialsTest, RefusesUnknownProvidersAndMissingSecrets) {
  EXPECT_FALSE(call("plugin:credentials|set", {{"provider", "other"}, {"secret", "x"}}).ok);
  EXPECT_FALSE(call("plugin:credentials|get", {{"provider", ""}}).ok);
  EXPECT_FALSE(call("plugin:credentials|set", {{"provider", "gemini"}}).ok);
  EXPECT_FALSE(call("plugin:credentials|get", {{"provider", "gemini"}}, "https://example.com/").ok);
}

TEST(CredentialsWithoutStore, StoringFailsClearlyAndKeepsNothing) {
  // A session bus address where nothing listens: no Secret Service is reachable.
  const test::TempHome home;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home.path() / "no-bus").string()).c_str(), 1);
  const auto store = platform::create_secret_service_store("com.quillmere.test.nostore");
  try {
    store->store("ai-provider:openai", "sk-never-shown");
    FAIL() << "storing without a credential store must fail";
  } catch (const CommandError& e) {
    EXPECT_EQ(std::string(e.what()).find("sk-never-shown"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("credential store"), std::string::npos);
  }
}

}  // namespace
}  // namespace qm
