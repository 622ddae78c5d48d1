// A thin RAII layer over the SQLite C API: one connection, prepared statements with numbered
// parameters, and a transaction guard that rolls back unless committed.
// Not thread-safe: the connection is opened without SQLite's mutex, so its owner (the Store,
// under the application's store lock) must never use it from two threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/store/store_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kestro::sql {

class Connection;

// One prepared statement in use. Statements come from the connection's cache; destroying
// the handle resets the statement and clears its bindings so that the next user starts clean.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Binders take the 1-based parameter number of "?N". A failed bind is reported by the
  // next step() or run(), so chains of binds need no checks in between.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Statement& bind(int index, std::nullopt_t);
  Statement& bind(int index, const std::optional<std::int64_t>& value);
  Statement& bind(int index, const std::optional<std::string>& value);

  // Advances to the next row: true when a row is available, false when the statement is done.
  StoreResult<bool> step();
  // Steps until done, for statements that return no rows.
  StoreResult<void> run();

  bool is_null(int column) const;
  std::int64_t get_int(int column) const;
  std::optional<std::int64_t> get_opt_int(int column) const;
  std::string get_text(int column) const;
  std::optional<std::string> get_opt_text(int column) const;

 private:
  friend class Connection;
  // `in_use` is the cache entry's flag for a cached statement, null for a one-off copy.
  Statement(Connection* owner, sqlite3_stmt* stmt, bool* in_use);

  Connection* owner_;
  sqlite3_stmt* stmt_;
  bool* in_use_;
  int bind_error_ = 0;
};

class Connection {
 public:
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens `path` read-write, creating it when missing, with URI names on, SQLite's own
  // mutex off and a 5-second busy timeout.
  static StoreResult<Connection> open(const std::string& path);

  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  ~Connection();

  // Runs a script of one or more statements, as one batch.
  StoreResult<void> exec(const char* script);
  // The same, retried while another connection holds the file locked, for up to the busy
  // timeout. SQLite waits by itself for most locks, but not when switching a new file's
  // journal mode, which every process opening a fresh folder does at the same moment.
  StoreResult<void> exec_waiting(const char* script);
  // Returns the statement for `sql`, prepared once and cached for the life of the
  // connection. A statement still in use (nested use of the same text) gets a fresh copy.
  StoreResult<Statement> prepare(std::string_view sql);
  // Keeps the write-ahead log and its shared-memory index on disk when the last connection
  // closes, so that the next process neither creates nor deletes them. Crash safety is the
  // same: a log left behind is replayed or reset by the next reader as usual.
  StoreResult<void> keep_write_ahead_log();
  // Rows changed by the most recent INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  // The Database error describing the connection's most recent failure.
  StoreError last_error() const;

  sqlite3* handle() { return db_; }

  // Closes the file; every later use fails with a Database error, as a failed open would,
  // whose text is `reason` when one is given.
  void close(std::string reason = {});
  bool is_open() const { return db_ != nullptr; }

 private:
  friend class Statement;
  explicit Connection(sqlite3* db);
  StoreError closed_error() const;

  struct CacheEntry {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
  };
  // Looked up by string_view without building a key string on every prepare.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  sqlite3* db_ = nullptr;
  std::string closed_reason_;
  std::unordered_map<std::string, CacheEntry, TextHash, std::equal_to<>> cache_;
};

// "BEGIN …" … "COMMIT"; a guard that is destroyed uncommitted runs "ROLLBACK".
// Transactions never nest. Operations that must run inside a caller's transaction take a
// Transaction& as proof that one is open.
//
// Other processes share the file, so a transaction that reads before it writes must hold the
// write lock from its start: in a deferred one, whatever it checked may have changed by the
// time it writes (another process inserts the row it found missing), and its upgrade to a
// writer then fails at once instead of waiting out the busy timeout.
class Transaction {
 public:
  // "BEGIN DEFERRED": a read snapshot, or a writer whose first statement writes.
  static StoreResult<Transaction> begin(Connection& db);
  // "BEGIN IMMEDIATE": takes the write lock now (waiting up to the busy timeout for another
  // process's writer), so what it reads stays true until it commits.
  static StoreResult<Transaction> begin_write(Connection& db);
  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  StoreResult<void> commit();
  Connection& db() { return *db_; }

 private:
  explicit Transaction(Connection* db) : db_(db) {}
  Connection* db_;
  bool open_ = true;
};

// Prepares `sql`, binds `values` to ?1, ?2, … in order and runs it to the end.
template <class... Values>
StoreResult<void> run(Connection& db, std::string_view sql, const Values&... values) {
  KESTRO_ASSIGN_OR_RETURN(auto stmt, db.prepare(sql));
  int index = 0;
  (stmt.bind(++index, values), ...);
  return stmt.run();
}

// Calls `visit` (with the statement positioned on the row) for every row of `sql` with
// `values` bound to ?1, ?2, …, for a reader that sorts rows as they come instead of keeping
// them all. The first step error ends the walk and is returned.
template <class Visit, class... Values>
StoreResult<void> for_each_row(Connection& db, std::string_view sql, Visit visit,
                               const Values&... values) {
  KESTRO_ASSIGN_OR_RETURN(auto stmt, db.prepare(sql));
  int index = 0;
  (stmt.bind(++index, values), ...);
  while (true) {
    KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
    if (!row) return {};
    visit(static_cast<const Statement&>(stmt));
  }
}

// Every row of `sql` with `values` bound to ?1, ?2, …, each turned into a value by `read`
// (called with the statement positioned on the row). No rows is an empty list.
template <class Read, class... Values>
auto read_rows(Connection& db, std::string_view sql, Read read, const Values&... values)
    -> StoreResult<std::vector<std::invoke_result_t<Read&, const Statement&>>> {
  std::vector<std::invoke_result_t<Read&, const Statement&>> rows;
  KESTRO_TRY(for_each_row(
      db, sql, [&](const Statement& row) { rows.push_back(read(row)); }, values...));
  return rows;
}

// The first row of `sql` read by `read`, or none when there is no row.
template <class Read, class... Values>
auto read_row(Connection& db, std::string_view sql, Read read, const Values&... values)
    -> StoreResult<std::optional<std::invoke_result_t<Read&, const Statement&>>> {
  KESTRO_ASSIGN_OR_RETURN(auto stmt, db.prepare(sql));
  int index = 0;
  (stmt.bind(++index, values), ...);
  KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
  if (!row) return std::optional<std::invoke_result_t<Read&, const Statement&>>();
  return std::optional(read(static_cast<const Statement&>(stmt)));
}

// Readers of a row's first column, for read_rows and read_row.
inline std::string first_text(const Statement& row) {
  return row.get_text(0);
}
inline std::int64_t first_int(const Statement& row) {
  return row.get_int(0);
}
inline std::optional<std::int64_t> first_opt_int(const Statement& row) {
  return row.get_opt_int(0);
}

// Runs `body(tx)` in a write transaction (begin_write) and commits when it succeeds; any
// error rolls everything back and is returned. `body` returns a StoreResult.
template <class Body>
auto in_write_transaction(Connection& db, Body&& body)
    -> decltype(body(std::declval<Transaction&>())) {
  KESTRO_ASSIGN_OR_RETURN(auto tx, Transaction::begin_write(db));
  auto result = body(tx);
  if (!result) return result;
  KESTRO_TRY(tx.commit());
  return result;
}

}  // namespace kestro::sql
