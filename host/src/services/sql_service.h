/*
 * Runs the page's SQL on pooled SQLite connections. A load creates the pool for a connection text;
 * later commands find it with pool_for, acquire a Lease, run on its connection and return it when
 * the Lease ends. The service's mutex guards the map of pools, and each pool's own mutex guards
 * its idle list, count and log flag.
 */
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "bridge/service.h"
#include "paths/dirs.h"

namespace qm {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// A few connections to one database file, handed out one caller at a time.
class ConnectionPool {
 public:
  ConnectionPool(std::filesystem::path file, std::size_t max_connections);
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;
  ConnectionPool(ConnectionPool&&) = delete;
  ConnectionPool& operator=(ConnectionPool&&) = delete;
  ~ConnectionPool();

  // Neither copied nor moved, so its connection goes back exactly once. It must end before its
  // pool does.
  class Lease {
   public:
    Lease(ConnectionPool& pool, SqliteHandle handle) : pool_(pool), handle_(std::move(handle)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease(Lease&&) = delete;
    Lease& operator=(Lease&&) = delete;
    ~Lease() { pool_.give_back(std::move(handle_)); }
    [[nodiscard]] sqlite3* get() const { return handle_.get(); }

   private:
    ConnectionPool& pool_;
    SqliteHandle handle_;
  };

  // Takes an idle connection, else opens one while below the limit, else waits without a time
  // limit.
  Lease acquire();
  // Before a batch: the pool's first switches the file to the write-ahead log.
  void prepare_to_write(sqlite3* db);

 private:
  SqliteHandle open() const;
  void give_back(SqliteHandle handle);

  std::filesystem::path file_;
  std::size_t max_connections_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<SqliteHandle> idle_;
  // Idle, leased and still opening connections together; acquire() raises it before opening, to
  // reserve the place.
  std::size_t open_count_ = 0;
  bool log_tried_ = false;
};

// "plugin:sql|…": SQLite databases in the application's configuration folder.
class SqlService final : public Service {
 public:
  explicit SqlService(const Dirs& dirs) : dirs_(dirs) {}
  [[nodiscard]] std::string_view name() const override { return "sql"; }
  std::vector<CommandEntry> commands() override;

 private:
  Reply load(const Json& args);
  // The reference outlives the lock because pools are never removed from the map.
  ConnectionPool& pool_for(const Json& args);

  const Dirs& dirs_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<ConnectionPool>, std::less<>> pools_;
};

}  // namespace qm
