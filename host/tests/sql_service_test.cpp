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

TEST_F(SqlServiceTest, ValuesMayBeOmitted) {
  EXPECT_EQ(ok("plugin:sql|select", {{"db", db_}, {"query", "SELECT 1 AS one"}}),
            Json::array({{{"one", 1}}}));
}

}  // namespace
}  // namespace qm
