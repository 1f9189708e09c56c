#include "services/sql_service.h"

#include <cctype>
#include <charconv>

#include "bridge/args.h"
#include "core/error.h"

namespace qm {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kConnectionsPerDatabase = 4;
constexpr int kBusyTimeoutMs = 5000;

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

[[noreturn]] void fail(sqlite3* db) { throw CommandError(sqlite3_errmsg(db)); }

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

Json column_value(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return Json(sqlite3_column_int64(statement, column));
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
  return Json::array({sqlite3_changes64(db), sqlite3_last_insert_rowid(db)});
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
  sqlite3_busy_timeout(handle.get(), kBusyTimeoutMs);
  if (sqlite3_exec(handle.get(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(handle.get());
  }
  return handle;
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

Reply SqlService::call(const Invocation& call) {
  const Json& a = call.request.args;
  if (call.command == "load") return load(a);
  if (call.command == "execute") {
    ConnectionPool& pool = pool_for(a);
    const auto lease = pool.acquire();
    return run_execute(lease.get(), a);
  }
  if (call.command == "select") {
    ConnectionPool& pool = pool_for(a);
    const auto lease = pool.acquire();
    return run_select(lease.get(), a);
  }
  throw CommandError("unknown command '" + call.request.command + "'");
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
