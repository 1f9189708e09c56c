// The chapter save after a pause, as the host's engine runs it: one
// transaction updating a 30,000-word chapter (about 200 kB of HTML) over the
// revision it was based on, adding the words written and checking the goal.
// The same save on databases that differ only in how they commit (rollback
// journal, write-ahead log with synchronous FULL or NORMAL), taking turns so
// every side sees the same load, on files in the temporary folder's disk; and
// the same save through the dispatcher, as the service opens its database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWords = 30000;
constexpr const char* kWordList[] = {"el",     "faro",     "Zarek", "miraba", "el",    "mar",
                                     "salado", "mientras", "la",    "niebla", "subía", "despacio"};

// Paragraphs of 50 words, as e2e/bench-editor.mjs writes its chapter.
std::string chapter_html() {
  std::string html;
  for (int p = 0; p < kWords / 50; ++p) {
    html += "<p>";
    for (int w = 0; w < 50; ++w) {
      if (w > 0) html += ' ';
      html += kWordList[(p + w) % std::size(kWordList)];
    }
    html += "</p>";
  }
  return html;
}

constexpr const char* kSchema = R"(
  CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY, daily_goal INTEGER DEFAULT 1000, streak INTEGER DEFAULT 0,
                                       last_write_date TEXT);
  INSERT OR IGNORE INTO settings (id, daily_goal) VALUES (1, 100000000);
  CREATE TABLE IF NOT EXISTS writing_stats (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT UNIQUE,
                                            words_count INTEGER DEFAULT 0, goal INTEGER DEFAULT 1000);
  CREATE TABLE IF NOT EXISTS chapters (id INTEGER PRIMARY KEY AUTOINCREMENT, novel_id INTEGER, title TEXT, content TEXT,
                                       summary TEXT, order_index INTEGER, word_count INTEGER DEFAULT 0,
                                       updated_at DATETIME, revision INTEGER NOT NULL DEFAULT 0);
  INSERT OR IGNORE INTO chapters (id, title, content) VALUES (1, 'Banco', '');)";

constexpr const char* kUpdate =
    "UPDATE chapters SET content = $1, word_count = $2, revision = $3, updated_at = CURRENT_TIMESTAMP "
    "WHERE id = $4 AND revision = $5";
constexpr const char* kAddWords =
    "INSERT INTO writing_stats (date, words_count, goal) "
    "SELECT $1, $2, COALESCE((SELECT daily_goal FROM settings WHERE id = 1), 1000) "
    "WHERE EXISTS (SELECT 1 FROM chapters WHERE id = $3 AND revision = $4) "
    "ON CONFLICT(date) DO UPDATE SET words_count = words_count + $2";
constexpr const char* kGoal =
    "UPDATE settings SET streak = CASE WHEN last_write_date = $2 THEN IFNULL(streak, 0) + 1 ELSE 1 END, "
    "last_write_date = $1 WHERE id = 1 AND last_write_date IS NOT $1 "
    "AND EXISTS (SELECT 1 FROM chapters WHERE id = $3 AND revision = $4) "
    "AND EXISTS (SELECT 1 FROM writing_stats WHERE date = $1 AND words_count >= goal)";

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

void exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

// One statement with its values bound: text, or a 64-bit integer.
struct Value {
  const std::string* text = nullptr;
  sqlite3_int64 number = 0;
};

void run(sqlite3* db, const char* sql, const std::vector<Value>& values) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    const Value& value = values[static_cast<std::size_t>(i)];
    if (value.text != nullptr) {
      sqlite3_bind_text64(raw, i + 1, value.text->data(), value.text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      sqlite3_bind_int64(raw, i + 1, value.number);
    }
  }
  if (sqlite3_step(raw) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

// A database committing one way, opened as the service opens its connections.
struct Side {
  std::string name;
  Connection db;
  sqlite3_int64 revision = 0;
  std::vector<double> samples;
};

Side open_side(const fs::path& folder, const std::string& name, const std::string& journal,
               const std::string& synchronous) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2((folder / (name + ".db")).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                  nullptr);
  Side side{.name = name, .db = Connection(raw), .revision = 0, .samples = {}};
  sqlite3_busy_timeout(raw, 5000);
  exec(raw, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = " + journal +
                "; PRAGMA synchronous = " + synchronous);
  exec(raw, kSchema);
  return side;
}

const std::string kToday = "2026-12-17";
const std::string kYesterday = "2026-12-16";

// The pause's save on one side: the text alternates between two lengths, so
// every save rewrites the whole row as a typed word does.
void save(Side& side, const std::string& html) {
  const sqlite3_int64 next = side.revision + 1;
  const sqlite3_int64 words = kWords;
  run(side.db.get(), "BEGIN IMMEDIATE", {});
  run(side.db.get(), kUpdate,
      {{&html}, {nullptr, words}, {nullptr, next}, {nullptr, 1}, {nullptr, side.revision}});
  run(side.db.get(), kAddWords, {{&kToday}, {nullptr, 1}, {nullptr, 1}, {nullptr, next}});
  run(side.db.get(), kGoal, {{&kToday}, {&kYesterday}, {nullptr, 1}, {nullptr, next}});
  run(side.db.get(), "COMMIT", {});
  side.revision = next;
}

double percentile(std::vector<double> samples, double q) {
  std::ranges::sort(samples);
  return samples[std::min(samples.size() - 1,
                          static_cast<std::size_t>(q * static_cast<double>(samples.size())))];
}

void measure(benchmark::State& state, const fs::path& home) {
  const fs::path folder = home / "sides";
  fs::create_directories(folder);
  const std::string html = chapter_html();
  const std::string longer = html + "<p>palabra</p>";

  std::vector<Side> sides;
  sides.push_back(open_side(folder, "rollback journal", "DELETE", "FULL"));
  sides.push_back(open_side(folder, "WAL, synchronous FULL", "WAL", "FULL"));
  sides.push_back(open_side(folder, "WAL, synchronous NORMAL", "WAL", "NORMAL"));

  // The service's own connection set-up, through the dispatcher, as the page sends the batch.
  qm::bench::BenchHost host(home);
  const auto call = [&host](const std::string& command, qm::Json args) {
    const qm::Outcome outcome = host.call(command, std::move(args));
    if (!outcome.ok) throw std::runtime_error(outcome.error);
  };
  call("plugin:sql|load", qm::Json::object());
  std::string schema(kSchema);
  for (std::size_t start = 0, end = 0; (end = schema.find(';', start)) != std::string::npos;
       start = end + 1) {
    call("plugin:sql|execute", {{"query", schema.substr(start, end - start)}});
  }
  std::vector<double> service;
  sqlite3_int64 service_revision = 0;

  const auto timed = [](auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  std::size_t turn = 0;
  for (auto _ : state) {
    const std::string& text = turn % 2 == 0 ? longer : html;
    // Who goes first rotates, so no side always follows another's sync.
    for (std::size_t i = 0; i <= sides.size(); ++i) {
      const std::size_t which = (turn + i) % (sides.size() + 1);
      if (which < sides.size()) {
        sides[which].samples.push_back(timed([&] { save(sides[which], text); }));
        continue;
      }
      const sqlite3_int64 next = service_revision + 1;
      qm::Json statements = {
          {{"query", kUpdate}, {"values", {text, kWords, next, 1, service_revision}}},
          {{"query", kAddWords}, {"values", {kToday, 1, 1, next}}},
          {{"query", kGoal}, {"values", {kToday, kYesterday, 1, next}}},
      };
      service.push_back(timed([&] { call("plugin:sql|batch", {{"statements", std::move(statements)}}); }));
      service_revision = next;
    }
    ++turn;
  }
  for (const Side& side : sides) {
    state.counters[side.name + " median ms"] = percentile(side.samples, 0.5);
    state.counters[side.name + " p95 ms"] = percentile(side.samples, 0.95);
  }
  state.counters["service median ms"] = percentile(service, 0.5);
  state.counters["service p95 ms"] = percentile(service, 0.95);
}

void PauseSave(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "qm-bench-XXXXXX").string();
  const fs::path home = ::mkdtemp(pattern.data());
  measure(state, home);
  fs::remove_all(home);
}
BENCHMARK(PauseSave)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
