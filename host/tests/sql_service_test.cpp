#include "services/sql_service.h"

#include <sqlite3.h>

#include "test_support.h"

namespace qm {
namespace {

class SqlServiceTest : public test::HostFixture {
 protected:
  void SetUp() override { ASSERT_EQ(ok("plugin:sql|load", {{"db", db_}}), db_); }

  Json execute(const std::string& query, Json values = Json::array()) {
    return ok("plugin:sql|execute", {{"db", db_}, {"query", query}, {"values", std::move(values)}});
  }
  Json select(const std::string& query, Json values = Json::array()) {
    return ok("plugin:sql|select", {{"db", db_}, {"query", query}, {"values", std::move(values)}});
  }
  Outcome batch(Json statements) {
    return call("plugin:sql|batch", {{"db", db_}, {"statements", std::move(statements)}});
  }
  static Json statement(const std::string& query, Json values = Json::array()) {
    return {{"query", query}, {"values", std::move(values)}};
  }

  [[nodiscard]] std::filesystem::path file() const {
    return home_.path() / ".config/com.quillmere.app/quillmere.db";
  }

  // A connection of its own to a file, as another process would hold it.
  static SqliteHandle connect(const std::filesystem::path& file, int flags = SQLITE_OPEN_READWRITE) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &raw, flags, nullptr), SQLITE_OK);
    return SqliteHandle(raw);
  }
  [[nodiscard]] SqliteHandle other_connection() const { return connect(file()); }
  static void run(const SqliteHandle& db, const char* sql) {
    ASSERT_EQ(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
  }
  // The mode the file itself records, as any other program opening it finds it.
  static std::string journal_mode(const std::filesystem::path& file) {
    const SqliteHandle db = connect(file);
    std::string mode;
    const auto take = [](void* out, int, char** values, char**) {
      *static_cast<std::string*>(out) = values[0];
      return 0;
    };
    EXPECT_EQ(sqlite3_exec(db.get(), "PRAGMA journal_mode", take, &mode, nullptr), SQLITE_OK);
    return mode;
  }

  const std::string db_ = "sqlite:quillmere.db";
};

TEST_F(SqlServiceTest, CreatesTheDatabaseInTheConfigFolder) {
  EXPECT_TRUE(std::filesystem::exists(home_.path() / ".config/com.quillmere.app/quillmere.db"));
}

TEST_F(SqlServiceTest, ExecuteAnswersRowsAffectedAndLastId) {
  execute("CREATE TABLE novels (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, words INTEGER)");
  EXPECT_EQ(execute("INSERT INTO novels (title, words) VALUES ($1, $2)", {"Uno", 10}), Json::array({1, 1}));
  EXPECT_EQ(execute("INSERT INTO novels (title, words) VALUES (?, ?)", {"Dos", 20}), Json::array({1, 2}));
  EXPECT_EQ(execute("UPDATE novels SET words = words + 1"), Json::array({2, 2}));
}

TEST_F(SqlServiceTest, RowsKeepTypesAndSelectListOrder) {
  execute("CREATE TABLE t (z TEXT, a INTEGER, m REAL, n TEXT, b BLOB)");
  execute("INSERT INTO t VALUES ($1, $2, $3, $4, x'00ff')", {"texto ñ", 42, 2.5, nullptr});
  const Json rows = select("SELECT z, a, m, n, b, a * 2 AS total FROM t");
  ASSERT_EQ(rows.size(), 1U);
  const Json expected = {{"z", "texto ñ"}, {"a", 42},       {"m", 2.5},
                         {"n", nullptr},   {"b", {0, 255}}, {"total", 84}};
  EXPECT_EQ(rows[0], expected);
  EXPECT_EQ(rows[0].begin().key(), "z");  // key order follows the select list
  EXPECT_TRUE(rows[0]["a"].is_number_integer());
}

TEST_F(SqlServiceTest, NumberedParametersMayRepeat) {
  execute("CREATE TABLE writing_stats (date TEXT UNIQUE, words_count INTEGER DEFAULT 0)");
  const std::string upsert =
      "INSERT INTO writing_stats (date, words_count) VALUES ($1, $2) "
      "ON CONFLICT(date) DO UPDATE SET words_count = words_count + $2";
  execute(upsert, {"2026-12-16", 100});
  execute(upsert, {"2026-12-16", 50});
  EXPECT_EQ(select("SELECT words_count FROM writing_stats")[0]["words_count"], 150);
  // Booleans bind as 0/1, arrays and objects as their JSON text.
  EXPECT_EQ(select("SELECT $1 AS flag, $2 AS list", {true, Json::array({1, 2})})[0],
            (Json{{"flag", 1}, {"list", "[1,2]"}}));
}

TEST_F(SqlServiceTest, ForeignKeysAreEnforcedOnEveryConnection) {
  execute("CREATE TABLE novels (id INTEGER PRIMARY KEY)");
  execute(
      "CREATE TABLE chapters (id INTEGER PRIMARY KEY, novel_id INTEGER REFERENCES novels(id) ON DELETE "
      "CASCADE)");
  execute("INSERT INTO novels (id) VALUES (1)");
  execute("INSERT INTO chapters (novel_id) VALUES (1)");
  // Many concurrent statements spread over the pool's connections.
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([this] { select("SELECT 1"); });
  for (auto& t : threads) t.join();
  execute("DELETE FROM novels WHERE id = 1");
  EXPECT_EQ(select("SELECT COUNT(*) AS n FROM chapters")[0]["n"], 0);
  EXPECT_NE(error("plugin:sql|execute", {{"db", db_},
                                         {"query", "INSERT INTO chapters (novel_id) VALUES (9)"},
                                         {"values", Json::array()}}),
            "");
}

TEST_F(SqlServiceTest, FailuresCarryTheEngineText) {
  EXPECT_EQ(error("plugin:sql|select",
                  {{"db", db_}, {"query", "SELECT * FROM nowhere"}, {"values", Json::array()}}),
            "no such table: nowhere");
  EXPECT_NE(error("plugin:sql|execute", {{"db", db_}, {"query", "SELEC 1"}, {"values", Json::array()}})
                .find("syntax error"),
            std::string::npos);
  EXPECT_NE(error("plugin:sql|select",
                  {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}, {"values", Json::array()}})
                .find("not loaded"),
            std::string::npos);
  error("plugin:sql|select", {{"db", db_}, {"query", "SELECT $2"}, {"values", {1}}});
  error("plugin:sql|execute", {{"db", db_}, {"query", "SELECT 1; DROP TABLE x"}, {"values", Json::array()}});
  error("plugin:sql|select", {{"db", db_}, {"query", 7}, {"values", Json::array()}});
  error("plugin:sql|select", {{"db", db_}, {"query", "SELECT 1"}, {"values", "nope"}});
}

TEST_F(SqlServiceTest, ConnectionTextNamesAFileInTheConfigFolderOnly) {
  for (const char* db : {"sqlite:../escape.db", "sqlite:/tmp/x.db", "sqlite:", "postgres:x",
                         "sqlite::memory:", "sqlite:a.db?mode=ro"}) {
    EXPECT_FALSE(call("plugin:sql|load", {{"db", db}}).ok) << db;
  }
  EXPECT_FALSE(std::filesystem::exists(home_.path() / ".config/escape.db"));
}

TEST_F(SqlServiceTest, StatementsCannotReachOtherFiles) {
  const auto outside = (home_.path() / "outside.db").string();
  for (const std::string& query : {"ATTACH '" + outside + "' AS other", "VACUUM INTO '" + outside + "'",
                                   std::string("VACUUM"), std::string("DETACH main")}) {
    const std::string message = error("plugin:sql|execute", {{"db", db_}, {"query", query}});
    EXPECT_NE(message.find("not authorized"), std::string::npos) << query << ": " << message;
  }
  EXPECT_NE(
      error("plugin:sql|execute", {{"db", db_}, {"query", "ATTACH $1 AS other"}, {"values", {outside}}}), "");
  EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(SqlServiceTest, OnlyReadingPragmasAndUserVersionAreAllowed) {
  execute("CREATE TABLE t (a INTEGER)");
  for (const char* query :
       {"PRAGMA journal_mode = DELETE", "PRAGMA journal_mode", "PRAGMA main.synchronous = OFF",
        "PRAGMA writable_schema = ON", "PRAGMA foreign_keys = OFF", "PRAGMA query_only = 1",
        "PRAGMA locking_mode = EXCLUSIVE", "PRAGMA mmap_size = 1000000", "PRAGMA trusted_schema = ON",
        "SELECT * FROM pragma_journal_mode", "BEGIN", "SAVEPOINT s", "COMMIT"}) {
    const Outcome outcome = call("plugin:sql|select", {{"db", db_}, {"query", query}});
    EXPECT_FALSE(outcome.ok) << query;
    EXPECT_NE(outcome.error.find("not authorized"), std::string::npos) << query << ": " << outcome.error;
  }
  EXPECT_EQ(journal_mode(file()), "delete");
  EXPECT_EQ(select("PRAGMA foreign_keys"), Json::array({{{"foreign_keys", 1}}}));
  EXPECT_EQ(select("PRAGMA table_info(t)")[0]["name"], "a");
  EXPECT_EQ(select("SELECT name FROM pragma_table_info('t')"), Json::array({{{"name", "a"}}}));
  execute("PRAGMA user_version = 13");
  EXPECT_EQ(select("PRAGMA user_version"), Json::array({{{"user_version", 13}}}));
}

TEST_F(SqlServiceTest, FullTextTablesWork) {
  // The full-text engine reads PRAGMA data_version itself; that read must not be refused.
  execute("CREATE VIRTUAL TABLE words USING fts5(body, tokenize = 'unicode61 remove_diacritics 2')");
  execute("INSERT INTO words (body) VALUES ('la canción del río')");
  EXPECT_EQ(select("SELECT body FROM words WHERE words MATCH 'cancion'"),
            Json::array({{{"body", "la canción del río"}}}));
  EXPECT_FALSE(call("plugin:sql|select", {{"db", db_}, {"query", "PRAGMA data_version = 3"}}).ok);
}

TEST_F(SqlServiceTest, IntegersBeyondTwoToThe53ArriveAsExactText) {
  execute("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER)");
  // Bound as decimal text, the id becomes that integer through the column's affinity.
  EXPECT_EQ(execute("INSERT INTO t (id, n) VALUES ($1, 9007199254740991)", {"9007199254740993"}),
            Json::array({1, "9007199254740993"}));
  execute("INSERT INTO t (id, n) VALUES (-9007199254740993, -9007199254740991)");
  EXPECT_EQ(select("SELECT id, n FROM t ORDER BY id"),
            Json::parse(R"([{"id": "-9007199254740993", "n": -9007199254740991},
                            {"id": "9007199254740993", "n": 9007199254740991}])"));
  EXPECT_EQ(execute("UPDATE t SET n = 1 WHERE id = $1", {"9007199254740993"})[0], 1);
  EXPECT_EQ(select("SELECT typeof(id) AS type FROM t WHERE n = 1"), Json::array({{{"type", "integer"}}}));
}

TEST_F(SqlServiceTest, BatchRunsEveryStatementOrNone) {
  execute("CREATE TABLE t (x INTEGER UNIQUE)");
  EXPECT_EQ(ok("plugin:sql|batch",
               {{"db", db_},
                {"statements",
                 {statement("INSERT INTO t VALUES ($1)", {1}), statement("UPDATE t SET x = x + 1")}}}),
            Json::parse("[[1, 1], [1, 1]]"));
  const Outcome failed =
      batch({statement("INSERT INTO t VALUES (5)"), statement("INSERT INTO t VALUES (6)"),
             statement("INSERT INTO t VALUES ($1)", {2}), statement("INSERT INTO t VALUES (7)")});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, "statement 2 failed: UNIQUE constraint failed: t.x");
  EXPECT_EQ(select("SELECT x FROM t"), Json::array({{{"x", 2}}}));
}

TEST_F(SqlServiceTest, BatchRefusesWhatWouldBreakItsTransaction) {
  execute("CREATE TABLE t (x INTEGER)");
  const Json insert = statement("INSERT INTO t VALUES (1)");
  const std::vector<std::pair<Json, std::string>> cases = {
      {Json::array(), "the batch has no statements"},
      {Json::array({insert, statement("COMMIT"), insert}), "statement 1 failed: not authorized"},
      {Json::array({insert, statement("ROLLBACK")}), "statement 1 failed: not authorized"},
      {Json::array({insert, "INSERT INTO t VALUES (2)"}), "statement 1 failed: arguments must be"},
      {Json::array({insert, statement("INSERT INTO t VALUES (2); INSERT INTO t VALUES (3)")}),
       "statement 1 failed: only one statement"},
      {Json(std::vector<Json>(10001, insert)), "at most 10000 statements"},
  };
  for (const auto& [statements, expected] : cases) {
    const Outcome outcome = batch(statements);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find(expected), std::string::npos) << outcome.error;
  }
  EXPECT_EQ(select("SELECT COUNT(*) AS n FROM t")[0]["n"], 0);
}

TEST_F(SqlServiceTest, BatchAgainstALockedDatabaseFailsClearlyAndAppliesNothing) {
  execute("CREATE TABLE t (x INTEGER)");
  const SqliteHandle writer = other_connection();
  run(writer, "BEGIN IMMEDIATE; INSERT INTO t VALUES (100)");
  const Outcome outcome = batch({statement("INSERT INTO t VALUES (1)")});
  run(writer, "ROLLBACK");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "the batch could not start: database is locked");
  EXPECT_EQ(select("SELECT COUNT(*) AS n FROM t")[0]["n"], 0);
}

TEST_F(SqlServiceTest, BatchWhoseCommitFailsIsRolledBack) {
  // A deferred foreign key is checked at COMMIT, which then fails and leaves
  // the transaction open.
  execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
  execute("CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
  const Outcome outcome = batch({statement("INSERT INTO child VALUES (9)")});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "the batch could not be committed: FOREIGN KEY constraint failed");
  // The connection went back to the pool outside any transaction: the next
  // statement is committed on its own, and the batch's row is gone.
  execute("INSERT INTO parent VALUES (2)");
  const SqliteHandle check = other_connection();
  sqlite3_stmt* raw = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(check.get(), "SELECT (SELECT group_concat(id) FROM parent), (SELECT COUNT(*) FROM child)",
                               -1, &raw, nullptr),
            SQLITE_OK);
  const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> rows(raw, &sqlite3_finalize);
  ASSERT_EQ(sqlite3_step(rows.get()), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0)), "2");
  EXPECT_EQ(sqlite3_column_int(rows.get(), 1), 0);
}

TEST_F(SqlServiceTest, CommitsThroughAWriteAheadLogOnceItWritesAndUntilItCloses) {
  execute("CREATE TABLE t (x INTEGER)");
  // Reading and single statements leave the file as it was.
  select("SELECT COUNT(*) FROM t");
  EXPECT_EQ(journal_mode(file()), "delete");
  // The first batch switches it; every connection of the pool then commits
  // through the log, and another program reads what they wrote.
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([this, i] { EXPECT_TRUE(batch({statement("INSERT INTO t VALUES ($1)", {i})}).ok); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(journal_mode(file()), "wal");
  execute("INSERT INTO t VALUES (8)");
  {
    const SqliteHandle reader = other_connection();
    run(reader, "SELECT COUNT(*) FROM t");
  }
  EXPECT_EQ(select("SELECT COUNT(*) AS n FROM t")[0]["n"], 9);

  // Closed, the file is back in the rollback journal, with nothing beside it.
  dispatcher_.reset();
  EXPECT_EQ(journal_mode(file()), "delete");
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    EXPECT_FALSE(std::filesystem::exists(file().string() + suffix)) << suffix;
  }
  const SqliteHandle after = other_connection();
  run(after, "SELECT COUNT(*) FROM t");
}

TEST_F(SqlServiceTest, ValuesMayBeOmitted) {
  EXPECT_EQ(ok("plugin:sql|select", {{"db", db_}, {"query", "SELECT 1 AS one"}}),
            Json::array({{{"one", 1}}}));
}

}  // namespace
}  // namespace qm
