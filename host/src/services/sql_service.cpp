#include "services/sql_service.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

#include "bridge/args.h"
#include "core/error.h"

namespace qm {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kConnectionsPerDatabase = 4;
constexpr int kBusyTimeoutMs = 5000;
constexpr std::size_t kMaxBatchStatements = 10000;
// The largest integer a JavaScript number holds exactly (2^53 - 1).
constexpr sqlite3_int64 kMaxExactInteger = 9007199254740991;

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// --- What a statement sent by the page may do ---------------------------------
//
// The page may run any statement on the database itself, but nothing that
// reaches another file (ATTACH, and VACUUM, which attaches its target), ends or
// opens a transaction behind the pool's back, or changes how the file is
// stored. The authorizer runs on the thread that prepares or steps, so the two
// thread-local values below belong to the command being carried out.

thread_local const char* t_refusal = nullptr;  // why the authorizer said no
thread_local bool t_host_statement = false;    // the service's own BEGIN/COMMIT/ROLLBACK

// Pragmas that only read, or whose argument names a table or index; any value
// given to them is a name, not a setting.
constexpr std::array<std::string_view, 11> kReadingPragmas = {
    "foreign_key_check", "foreign_key_list", "index_info", "index_list",  "index_xinfo", "integrity_check",
    "quick_check",       "table_info",       "table_list", "table_xinfo", "user_version"};
// Pragmas that are settings: readable, never set by the page. foreign_keys is
// switched on by the host when it opens a connection; data_version only reads,
// and the full-text engine (FTS5) asks for it on every statement.
constexpr std::array<std::string_view, 2> kSettingPragmas = {"foreign_keys", "data_version"};

bool pragma_allowed(std::string_view pragma, const char* value) {
  const auto is = [pragma](const auto& list) { return std::ranges::find(list, pragma) != list.end(); };
  if (is(kReadingPragmas)) return true;  // user_version is the schema steps' own marker: it may be set
  return value == nullptr && is(kSettingPragmas);
}

int authorize(void* /*unused*/, int action, const char* first, const char* second, const char* /*schema*/,
              const char* /*trigger*/) {
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      t_refusal = "ATTACH, DETACH and VACUUM are not allowed";
      return SQLITE_DENY;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
      if (t_host_statement) return SQLITE_OK;
      t_refusal = "transactions are not allowed in a statement: use a batch";
      return SQLITE_DENY;
    case SQLITE_PRAGMA:
      if (t_host_statement || pragma_allowed(first != nullptr ? first : "", second)) return SQLITE_OK;
      t_refusal = "this PRAGMA is not allowed";
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}

// Marks the service's own statements on this thread for the authorizer.
class HostStatementScope {
 public:
  HostStatementScope() { t_host_statement = true; }
  HostStatementScope(const HostStatementScope&) = delete;
  HostStatementScope& operator=(const HostStatementScope&) = delete;
  HostStatementScope(HostStatementScope&&) = delete;
  HostStatementScope& operator=(HostStatementScope&&) = delete;
  ~HostStatementScope() { t_host_statement = false; }
};

int exec_host(sqlite3* db, const char* sql) {
  const HostStatementScope scope;
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The engine's text, or the authorizer's reason when it refused the statement.
std::string error_text(sqlite3* db) {
  if (t_refusal != nullptr) return std::string("not authorized: ") + t_refusal;
  return sqlite3_errmsg(db);
}

[[noreturn]] void fail(sqlite3* db) { throw CommandError(error_text(db)); }

// Turns every connection into one a page's statements cannot escape from.
void lock_down(sqlite3* db) {
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  int unused = 0;
  if (sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused) != SQLITE_OK ||
      sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &unused) != SQLITE_OK ||
      sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused) != SQLITE_OK ||
      sqlite3_set_authorizer(db, authorize, nullptr) != SQLITE_OK) {
    fail(db);
  }
}

// "sqlite:quillmere.db" → "quillmere.db". Only a plain file name is accepted,
// so the connection text can never reach outside the configuration folder.
std::string database_file_name(std::string_view connection) {
  constexpr std::string_view kPrefix = "sqlite:";
  if (connection.substr(0, kPrefix.size()) != kPrefix) {
    throw CommandError("unsupported database '" + std::string(connection) + "'");
  }
  std::string name(connection.substr(kPrefix.size()));
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos || name.find('?') != std::string::npos || name[0] == ':') {
    throw CommandError("the database must be a plain file name");
  }
  return name;
}

bool only_blanks_and_comments(const char* tail) {
  for (const char* p = tail; *p != '\0'; ++p) {
    if (std::isspace(static_cast<unsigned char>(*p)) != 0 || *p == ';') continue;
    if (p[0] == '-' && p[1] == '-') {
      while (*p != '\0' && *p != '\n') ++p;
      if (*p == '\0') break;
      continue;
    }
    return false;
  }
  return true;
}

Statement prepare(sqlite3* db, const std::string& query) {
  t_refusal = nullptr;
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, query.c_str(), static_cast<int>(query.size()), &raw, &tail) != SQLITE_OK) {
    fail(db);
  }
  Statement statement(raw);
  if (!statement) throw CommandError("empty statement");
  if (!only_blanks_and_comments(tail)) throw CommandError("only one statement may be run per command");
  return statement;
}

// Which element of `values` a parameter takes: "$n" and "?n" name it, a bare
// "?" takes its position.
std::size_t value_index(sqlite3_stmt* statement, int parameter) {
  const char* name = sqlite3_bind_parameter_name(statement, parameter);
  if (name == nullptr) return static_cast<std::size_t>(parameter - 1);
  const std::string_view text(name);
  std::size_t n = 0;
  const auto digits = text.substr(1);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if ((text[0] != '$' && text[0] != '?') || ec != std::errc() || end != digits.data() + digits.size() ||
      n == 0) {
    throw CommandError("unsupported parameter '" + std::string(text) + "': use $1, $2, … or ?");
  }
  return n - 1;
}

void bind_value(sqlite3* db, sqlite3_stmt* statement, int parameter, const Json& value) {
  int rc = SQLITE_OK;
  if (value.is_null()) {
    rc = sqlite3_bind_null(statement, parameter);
  } else if (value.is_boolean()) {
    rc = sqlite3_bind_int(statement, parameter, value.get<bool>() ? 1 : 0);
  } else if (value.is_number_integer()) {
    rc = value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX
             ? sqlite3_bind_double(statement, parameter, value.get<double>())
             : sqlite3_bind_int64(statement, parameter, value.get<sqlite3_int64>());
  } else if (value.is_number_float()) {
    rc = sqlite3_bind_double(statement, parameter, value.get<double>());
  } else {
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    rc = sqlite3_bind_text64(statement, parameter, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) fail(db);
}

void bind_all(sqlite3* db, sqlite3_stmt* statement, const Json& values) {
  const int count = sqlite3_bind_parameter_count(statement);
  for (int parameter = 1; parameter <= count; ++parameter) {
    const std::size_t index = value_index(statement, parameter);
    if (index >= values.size()) {
      throw CommandError("no value given for parameter " + std::to_string(index + 1));
    }
    bind_value(db, statement, parameter, values[index]);
  }
}

// A JavaScript number holds an integer exactly only up to 2^53 - 1, so a larger
// one (an id, a sum) is answered as its exact decimal text: the page never gets
// a rounded neighbour of a row id. Bound again as a value, that text becomes the
// same integer wherever it meets INTEGER affinity (a column, `id = $1`).
Json integer_value(sqlite3_int64 value) {
  if (value > kMaxExactInteger || value < -kMaxExactInteger) return Json(std::to_string(value));
  return Json(value);
}

Json column_value(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return integer_value(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return Json(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return Json(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
      Json bytes = Json::array();
      for (std::size_t i = 0; i < size; ++i) bytes.push_back(data[i]);
      return bytes;
    }
    default:
      return Json(nullptr);
  }
}

Json values_argument(const Json& args) {
  if (!args.contains("values") || args["values"].is_null()) return Json::array();
  return args::array(args, "values");
}

Json run_execute(sqlite3* db, const Json& args) {
  const Statement statement = prepare(db, args::string(args, "query"));
  bind_all(db, statement.get(), values_argument(args));
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW) rc = sqlite3_step(statement.get());
  if (rc != SQLITE_DONE) fail(db);
  return Json::array({integer_value(sqlite3_changes64(db)), integer_value(sqlite3_last_insert_rowid(db))});
}

Json run_select(sqlite3* db, const Json& args) {
  const Statement statement = prepare(db, args::string(args, "query"));
  bind_all(db, statement.get(), values_argument(args));
  Json rows = Json::array();
  const int columns = sqlite3_column_count(statement.get());
  int rc = sqlite3_step(statement.get());
  for (; rc == SQLITE_ROW; rc = sqlite3_step(statement.get())) {
    Json row = Json::object();
    for (int c = 0; c < columns; ++c)
      row[sqlite3_column_name(statement.get(), c)] = column_value(statement.get(), c);
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) fail(db);
  return rows;
}

// BEGIN IMMEDIATE … COMMIT on one connection; anything short of a successful
// commit (a failed statement, an exception, a COMMIT that stays busy and leaves
// the transaction open) ends in a rollback.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    if (exec_host(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
      throw CommandError(std::string("the batch could not start: ") + sqlite3_errmsg(db_));
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction(Transaction&&) = delete;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction() {
    // Some errors have rolled back already; otherwise the transaction is still open.
    if (sqlite3_get_autocommit(db_) == 0) exec_host(db_, "ROLLBACK");
  }

  void commit() {
    if (exec_host(db_, "COMMIT") != SQLITE_OK) {
      throw CommandError(std::string("the batch could not be committed: ") + sqlite3_errmsg(db_));
    }
  }

 private:
  sqlite3* db_;
};

Json run_batch(sqlite3* db, const Json& statements) {
  if (statements.empty()) throw CommandError("the batch has no statements");
  if (statements.size() > kMaxBatchStatements) {
    throw CommandError("a batch holds at most " + std::to_string(kMaxBatchStatements) + " statements");
  }
  Transaction transaction(db);
  Json results = Json::array();
  for (std::size_t i = 0; i < statements.size(); ++i) {
    try {
      results.push_back(run_execute(db, statements[i]));
    } catch (const CommandError& error) {
      throw CommandError("statement " + std::to_string(i) + " failed: " + error.what());
    }
  }
  transaction.commit();
  return results;
}

}  // namespace

ConnectionPool::ConnectionPool(fs::path file, std::size_t max_connections)
    : file_(std::move(file)), max_connections_(max_connections) {
  idle_.push_back(open());  // fail at load time, not at the first statement
  open_count_ = 1;
}

SqliteHandle ConnectionPool::open() const {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file_.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteHandle handle(raw);
  if (rc != SQLITE_OK) {
    throw CommandError(raw != nullptr ? sqlite3_errmsg(raw) : "cannot open the database");
  }
  if (sqlite3_exec(handle.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(handle.get());
  }
  // It reads the file; one that cannot be read now keeps the engine's
  // default (FULL as well), and its fault is the first statement's to report.
  sqlite3_exec(handle.get(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(handle.get(), kBusyTimeoutMs);
  lock_down(handle.get());
  return handle;
}

// Once the pool writes, commits go to a write-ahead log: a commit appends the
// pages it changed to the log and syncs that one file, where the rollback
// journal copies the old pages out, syncs, writes the file and syncs it again
// (a chapter's save rewrites some fifty overflow pages). synchronous = FULL
// syncs the log at every commit, so a committed save survives a power cut.
// The mode is kept in the file: the pool's first batch switches it (so a
// session that only reads, or stops at a file that is newer, damaged or
// read-only, leaves the file as it was, byte for byte), the other connections
// find it there, and the last one switches it back on closing, so the file at
// rest is in the rollback journal, which a read-only file or folder can still
// be read in (the log needs its two files beside it). A file that cannot
// switch (held by another program, say) is used as it is.
void ConnectionPool::prepare_to_write(sqlite3* db) {
  {
    const std::lock_guard lock(mutex_);
    if (log_tried_) return;
    log_tried_ = true;
  }
  if (sqlite3_db_readonly(db, "main") != 0) return;
  // A file held by another program is not waited for: it stays as it is.
  sqlite3_busy_timeout(db, 0);
  {
    const HostStatementScope scope;
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);  // see above
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
}

ConnectionPool::~ConnectionPool() {
  // No lease is out: the dispatcher's workers are gone. Leaving the log needs
  // the file to itself, so the other connections close first.
  if (idle_.empty()) return;
  idle_.resize(1);
  sqlite3* last = idle_.front().get();
  sqlite3_busy_timeout(last, 0);  // held by another program, the file stays as it is
  const HostStatementScope scope;
  sqlite3_exec(last, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);  // see open()
}

ConnectionPool::Lease ConnectionPool::acquire() {
  std::unique_lock lock(mutex_);
  if (idle_.empty() && open_count_ < max_connections_) {
    ++open_count_;
    lock.unlock();
    try {
      return Lease(*this, open());
    } catch (...) {
      const std::lock_guard relock(mutex_);
      --open_count_;
      throw;
    }
  }
  available_.wait(lock, [this] { return !idle_.empty(); });
  SqliteHandle handle = std::move(idle_.back());
  idle_.pop_back();
  return Lease(*this, std::move(handle));
}

void ConnectionPool::give_back(SqliteHandle handle) {
  {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(handle));
  }
  available_.notify_one();
}

std::vector<CommandEntry> SqlService::commands() {
  return {
      {.name = "plugin:sql|load",
       .handler = [this](const Invocation& call) { return load(call.request.args); }},
      {.name = "plugin:sql|execute",
       .handler = [this](const Invocation& call) -> Reply {
         const Json& a = call.request.args;
         ConnectionPool& pool = pool_for(a);
         const auto lease = pool.acquire();
         return run_execute(lease.get(), a);
       }},
      {.name = "plugin:sql|select",
       .handler = [this](const Invocation& call) -> Reply {
         const Json& a = call.request.args;
         ConnectionPool& pool = pool_for(a);
         const auto lease = pool.acquire();
         return run_select(lease.get(), a);
       }},
      {.name = "plugin:sql|batch",
       .handler = [this](const Invocation& call) -> Reply {
         const Json& a = call.request.args;
         const Json& statements = args::array(a, "statements");
         ConnectionPool& pool = pool_for(a);
         const auto lease = pool.acquire();
         pool.prepare_to_write(lease.get());
         return run_batch(lease.get(), statements);
       }},
  };
}

Reply SqlService::load(const Json& args) {
  const std::string connection = args::string(args, "db");
  const std::string file = database_file_name(connection);
  const std::lock_guard lock(mutex_);
  if (!pools_.contains(connection)) {
    fs::path folder;
    try {
      folder = dirs_.app_config();
    } catch (const CommandError&) {
      throw CommandError("No App config path was found!");
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw CommandError("Couldn't create app config dir");
    pools_.emplace(connection, std::make_unique<ConnectionPool>(folder / file, kConnectionsPerDatabase));
  }
  return Json(connection);
}

ConnectionPool& SqlService::pool_for(const Json& args) {
  const std::string connection = args::string(args, "db");
  const std::lock_guard lock(mutex_);
  const auto it = pools_.find(connection);
  if (it == pools_.end()) throw CommandError("database " + connection + " is not loaded");
  return *it->second;
}

}  // namespace qm
