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
      {"plugin:window|load_spelling", {{"label", "other"}}},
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
  ok("plugin:window|load_spelling", {{"label", "main"}});
  EXPECT_EQ(desktop_.spelling_loads, 1);
  EXPECT_EQ(ok("plugin:window|title"), "Quillmere");
  ok("plugin:process|restart");
  EXPECT_EQ(desktop_.restarts, 1);
}

// Holds its call until released, so the order of completions is decided by the test.
class GateService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "gate"; }
  std::vector<CommandEntry> commands() override {
    return {{.name = "plugin:gate|wait", .handler = [this](const Invocation&) -> Reply {
               released_.get_future().wait();
               return Json("gate");
             }}};
  }
  std::promise<void> released_;
};

TEST(Dispatcher, CallsRunOffTheCallingThreadAndMayFinishInAnyOrder) {
  const test::TempHome home;
  const Dirs dirs = home.dirs();
  Dispatcher dispatcher(Permissions(default_permission_set(), dirs), 2);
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

// Counts the calls that reach it.
class CountingService final : public Service {
 public:
  [[nodiscard]] std::string_view name() const override { return "count"; }
  std::vector<CommandEntry> commands() override {
    return {{.name = "plugin:count|one",
             .handler = [this](const Invocation&) -> Reply { return Json(++calls); }}};
  }
  int calls = 0;
};

TEST(Dispatcher, OnlyDeclaredCommandsFromTheMainWindowReachAHandler) {
  const test::TempHome home;
  const Dirs dirs = home.dirs();
  Dispatcher dispatcher(Permissions(default_permission_set(), dirs), 1);
  auto service = std::make_unique<CountingService>();
  const CountingService& counted = *service;
  dispatcher.add(std::move(service));
  const ChannelSender none = [](std::uint64_t, const Json&) {};
  const auto send = [&](const char* command, const char* window, const char* page) {
    return dispatcher.dispatch(Request{command, Json::object(), std::nullopt, {}}, Caller{window, page},
                               none);
  };

  EXPECT_EQ(send("plugin:count|two", "main", "quillmere://localhost/").error,
            "plugin:count|two not allowed: the command is not granted");
  EXPECT_EQ(send("count|one", "main", "quillmere://localhost/").error,
            "count|one not allowed: the command is not granted");
  EXPECT_FALSE(send("plugin:count|one", "other", "quillmere://localhost/").ok);
  EXPECT_FALSE(send("plugin:count|one", "main", "https://example.com/").ok);
  EXPECT_EQ(counted.calls, 0);
  EXPECT_TRUE(send("plugin:count|one", "main", "quillmere://localhost/index.html").ok);
  EXPECT_EQ(counted.calls, 1);

  EXPECT_THROW(dispatcher.add(std::make_unique<CountingService>()), std::logic_error);
}

}  // namespace
}  // namespace qm
