#include <future>

#include "services/simple_services.h"
#include "test_support.h"

namespace qm {
namespace {

class DispatcherTest : public test::HostFixture {};

TEST_F(DispatcherTest, BadInputRejectsOnlyThatCall) {
  struct Case {
    const char* command;
    Json args;
  };
  const std::vector<Case> cases = {
      {"plugin:nothing|here", Json::object()},
      {"sql|select", Json::object()},
      {"plugin:sql|load", Json::object()},
      {"plugin:sql|load", {{"db", 5}}},
      {"plugin:sql|load", Json::array()},
      {"plugin:window|set_fullscreen", {{"label", "main"}, {"value", "yes"}}},
      {"plugin:window|set_fullscreen", {{"label", "other"}, {"value", true}}},
      {"plugin:resources|close", {{"rid", 99}}},
      {"plugin:fs|exists", {{"path", Json::array()}}},
      {"plugin:shell|open", Json::object()},
      {"plugin:updater|check", Json::object()},
  };
  for (const auto& c : cases) {
    const Outcome outcome = call(c.command, c.args);
    EXPECT_FALSE(outcome.ok) << c.command << " " << c.args.dump();
    EXPECT_FALSE(outcome.error.empty());
  }
  EXPECT_EQ(ok("plugin:app|version"), "1.0.0");
}

TEST_F(DispatcherTest, WindowAndProcessCommandsReachThePlatform) {
  ok("plugin:window|set_fullscreen", {{"label", "main"}, {"value", true}});
  EXPECT_TRUE(desktop_.fullscreen);
  EXPECT_EQ(ok("plugin:window|title"), "Quillmere");
  ok("plugin:process|restart");
  EXPECT_EQ(desktop_.restarts, 1);
}

// Holds its call until released, so the order of completions is decided by the test.
class GateService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "gate"; }
  Reply call(const Invocation& /*call*/) override {
    released_.get_future().wait();
    return Json("gate");
  }
  std::promise<void> released_;
};

TEST(Dispatcher, CallsRunOffTheCallingThreadAndMayFinishInAnyOrder) {
  const test::TempHome home;
  const Dirs dirs = home.dirs();
  PermissionSet permissions = default_permission_set();
  permissions.granted.insert("plugin:gate|wait");
  Dispatcher dispatcher(Permissions(permissions, dirs), 2);
  auto gate = std::make_unique<GateService>();
  GateService& gate_ref = *gate;
  dispatcher.add(std::move(gate));
  dispatcher.add(std::make_unique<AppInfoService>(Identity{"quillmere", "1.0.0", "com.quillmere.app"}));

  const Caller caller{"main", "quillmere://localhost/"};
  const ChannelSender none = [](std::uint64_t, const Json&) {};
  std::promise<std::thread::id> gate_done;
  std::promise<std::thread::id> version_done;
  dispatcher.dispatch_async(Request{"plugin:gate|wait", Json::object(), std::nullopt, {}}, caller, none,
                            [&](const Outcome&) { gate_done.set_value(std::this_thread::get_id()); });
  dispatcher.dispatch_async(Request{"plugin:app|version", Json::object(), std::nullopt, {}}, caller, none,
                            [&](const Outcome&) { version_done.set_value(std::this_thread::get_id()); });

  auto gate_future = gate_done.get_future();
  const std::thread::id version_thread = version_done.get_future().get();  // finishes first
  EXPECT_NE(gate_future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  gate_ref.released_.set_value();
  const std::thread::id gate_thread = gate_future.get();
  EXPECT_NE(version_thread, std::this_thread::get_id());
  EXPECT_NE(gate_thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace qm
