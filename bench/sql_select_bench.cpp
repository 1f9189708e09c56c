// In-process cost of a one-row select through the dispatcher: permission
// check, SQL service and JSON row, without the web view in between.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/host.h"

namespace {

struct Desktop final : qm::platform::WindowControl, qm::platform::Desktop {
  void set_fullscreen(bool) override {}
  qm::Json query(std::string_view) override { return nullptr; }
  void open_uri(const std::string&) override {}
  void restart() override {}
  void exit(int) override {}
};

void OneRowSelect(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
  const std::filesystem::path home = ::mkdtemp(pattern.data());
  const qm::Dirs dirs("com.quillmere.app", [&home](const std::string& name) -> std::optional<std::string> {
    if (name == "HOME") return home.string();
    return std::nullopt;
  });
  qm::AppConfig config;
  config.permissions = qm::default_permission_set();
  qm::ResourceTable resources;
  Desktop desktop;
  const auto credentials = qm::platform::create_secret_service_store("com.quillmere.bench");
  const auto dispatcher = qm::build_dispatcher({config, dirs, resources, desktop, desktop, *credentials}, 1);
  const qm::Caller caller{"main", "quillmere://localhost/index.html"};
  const qm::ChannelSender none = [](std::uint64_t, const qm::Json&) {};
  const auto run = [&](const std::string& query) {
    return dispatcher->dispatch(
        qm::Request{"plugin:sql|select",
                    {{"db", "sqlite:quillmere.db"}, {"query", query}, {"values", qm::Json::array()}},
                    std::nullopt,
                    {}},
        caller, none);
  };
  dispatcher->dispatch(qm::Request{"plugin:sql|load", {{"db", "sqlite:quillmere.db"}}, std::nullopt, {}},
                       caller, none);
  dispatcher->dispatch(
      qm::Request{"plugin:sql|execute",
                  {{"db", "sqlite:quillmere.db"},
                   {"query", "CREATE TABLE settings (id INTEGER PRIMARY KEY, name TEXT, daily_goal INTEGER)"},
                   {"values", qm::Json::array()}},
                  std::nullopt,
                  {}},
      caller, none);
  dispatcher->dispatch(qm::Request{"plugin:sql|execute",
                                   {{"db", "sqlite:quillmere.db"},
                                    {"query", "INSERT INTO settings VALUES (1, 'Escritor', 1000)"},
                                    {"values", qm::Json::array()}},
                                   std::nullopt,
                                   {}},
                       caller, none);
  for (auto _ : state) {
    benchmark::DoNotOptimize(run("SELECT * FROM settings WHERE id = 1"));
  }
  std::filesystem::remove_all(home);
}
BENCHMARK(OneRowSelect)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
