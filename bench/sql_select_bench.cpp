// In-process cost of a one-row select through the dispatcher: permission
// check, SQL service and JSON row, without the web view in between.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench_host.h"

namespace {

void OneRowSelect(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string();
  const std::filesystem::path home = ::mkdtemp(pattern.data());
  {
    qm::bench::BenchHost host(home);
    const auto run = [&host](const std::string& query) {
      return host.call("plugin:sql|select", {{"query", query}, {"values", qm::Json::array()}});
    };
    host.call("plugin:sql|load", qm::Json::object());
    host.call("plugin:sql|execute",
              {{"query", "CREATE TABLE settings (id INTEGER PRIMARY KEY, name TEXT, daily_goal INTEGER)"},
               {"values", qm::Json::array()}});
    host.call("plugin:sql|execute", {{"query", "INSERT INTO settings VALUES (1, 'Escritor', 1000)"},
                                     {"values", qm::Json::array()}});
    for (auto _ : state) {
      benchmark::DoNotOptimize(run("SELECT * FROM settings WHERE id = 1"));
    }
  }  // the host closes its database before the folder goes
  std::filesystem::remove_all(home);
}
BENCHMARK(OneRowSelect)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
