/*
 * Implements the wrappers. Connection owns the sqlite3 handle and a cache of prepared statements
 * keyed by their SQL text. prepare hands out a Statement that points at its cache entry's in_use
 * flag, and the Statement's destructor resets a cached statement and releases the flag, or
 * finalizes a one-off copy. Transaction issues BEGIN, COMMIT and ROLLBACK through that same cache.
 * A Statement holds raw pointers into the Connection, so it must be destroyed before the
 * Connection is closed, because close finalizes every cached statement.
 */
#include "core/store/sqlite.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <utility>

namespace kestro::sql {

// ---- Statement ---------------------------------------------------------------------------

Statement::Statement(Connection* owner, sqlite3_stmt* stmt, bool* in_use)
    : owner_(owner), stmt_(stmt), in_use_(in_use) {}

// The source's stmt_ becomes null, so its destructor does nothing, and the cache flag now belongs
// to the new handle alone.
Statement::Statement(Statement&& other) noexcept
    : owner_(other.owner_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      in_use_(other.in_use_),
      bind_error_(other.bind_error_) {}

// A moved-from handle holds no statement.
Statement::~Statement() {
  if (stmt_ == nullptr) return;
  // A cached statement goes back to the cache ready for reuse. Clearing the flag lets the next
  // prepare of the same text share it instead of preparing a copy.
  if (in_use_ != nullptr) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *in_use_ = false;
  } else {
    // A one-off copy from a nested prepare is never cached, so it is freed here.
    sqlite3_finalize(stmt_);
  }
}

Statement& Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  // Only the first failing bind is recorded. Later binds are still attempted, and step() reports
  // the recorded code.
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, double value) {
  int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before the statement runs.
  // The explicit length means the text needs no terminator and keeps any embedded NUL.
  int rc =
      sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK && bind_error_ == 0) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
  return value ? bind(index, *value) : bind(index, std::nullopt);
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
  return value ? bind(index, std::string_view(*value)) : bind(index, std::nullopt);
}

StoreResult<bool> Statement::step() {
  // A recorded bind failure stops the statement before it executes, so it never runs with a
  // parameter left unset.
  if (bind_error_ != 0) return unexpected(StoreError::database(sqlite3_errstr(bind_error_)));
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other result, such as busy or a constraint failure, is reported with the connection's
  // message.
  return unexpected(owner_->last_error());
}

StoreResult<void> Statement::run() {
  // Rows are stepped over and discarded, so a statement that returns rows still runs to
  // completion.
  while (true) {
    KESTRO_ASSIGN_OR_RETURN(bool row, step());
    if (!row) return {};
  }
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::get_int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::optional<std::int64_t> Statement::get_opt_int(int column) const {
  if (is_null(column)) return std::nullopt;
  return get_int(column);
}

std::string Statement::get_text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  // A NULL column reads as an empty string; get_opt_text is the variant that tells NULL apart.
  if (text == nullptr) return {};
  // The length is taken after sqlite3_column_text, which fixes the text form, so embedded NULs are
  // kept.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::string> Statement::get_opt_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return get_text(column);
}

// ---- Connection --------------------------------------------------------------------------

Connection::Connection(sqlite3* db) : db_(db) {}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {
  // A moved-from map is only guaranteed valid, not empty. Clearing it makes sure the source's
  // destructor finalizes none of the statements it handed over.
  other.cache_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The connection's own statements and handle are released before it takes over those of the
    // other connection.
    close();
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
    other.cache_.clear();
  }
  return *this;
}

Connection::~Connection() {
  close();
}

void Connection::close(std::string reason) {
  closed_reason_ = std::move(reason);
  // Statements are finalized first; sqlite3_close_v2 would otherwise keep the database open until
  // each one was finalized. A second close finds an empty cache and a null handle and only
  // replaces the reason.
  for (auto& [sql, entry] : cache_) sqlite3_finalize(entry.stmt);
  cache_.clear();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

StoreResult<Connection> Connection::open(const std::string& path) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still return a handle that carries the error message, so it is read from
    // the handle and then closed; closing a null handle does nothing.
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return unexpected(StoreError::database(std::move(message)));
  }
  // Extended codes are switched on here, which is why exec_waiting masks the result with 0xFF to
  // recognise SQLITE_BUSY.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return Connection(db);
}

StoreError Connection::closed_error() const {
  return StoreError::database(closed_reason_.empty() ? "the data file is closed" : closed_reason_);
}

StoreResult<void> Connection::exec(const char* script) {
  if (db_ == nullptr) return unexpected(closed_error());
  char* message = nullptr;
  int rc = sqlite3_exec(db_, script, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return {};
  std::string text = message != nullptr ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return unexpected(StoreError::database(std::move(text)));
}

StoreResult<void> Connection::exec_waiting(const char* script) {
  if (db_ == nullptr) return unexpected(closed_error());
  // The deadline is measured on the steady clock, so a change of the wall clock cannot shorten or
  // lengthen the wait. At 5 ms per pause, a 5000 ms timeout allows roughly 1000 retries.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  while (true) {
    int rc = sqlite3_exec(db_, script, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return {};
    if ((rc & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= give_up) {
      return unexpected(last_error());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

StoreResult<Statement> Connection::prepare(std::string_view sql) {
  if (db_ == nullptr) return unexpected(closed_error());
  auto it = cache_.find(sql);
  // A cached statement that is free is shared. One still held by an outer caller leads to a fresh
  // preparation below.
  if (it != cache_.end() && !it->second.in_use) {
    it->second.in_use = true;
    return Statement(this, it->second.stmt, &it->second.in_use);
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) return unexpected(last_error());
  // When the text is already cached but busy, the copy gets a null flag, so its destructor
  // finalizes it; only the first preparation of a text is ever cached.
  if (it != cache_.end()) return Statement(this, stmt, nullptr);
  auto [inserted, ok] = cache_.emplace(std::string(sql), CacheEntry{stmt, true});
  (void)ok;
  return Statement(this, stmt, &inserted->second.in_use);
}

StoreResult<void> Connection::keep_write_ahead_log() {
  int keep = 1;
  // Passing 1 turns on SQLite's persistent write-ahead-log setting for the main database.
  int rc = sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  // A database without a file of its own (in memory) has no log to keep.
  if (rc != SQLITE_OK && rc != SQLITE_NOTFOUND) {
    return unexpected(StoreError::database(sqlite3_errstr(rc)));
  }
  return {};
}

std::int64_t Connection::changes() const {
  // A closed connection reports zero changes.
  return db_ != nullptr ? sqlite3_changes64(db_) : 0;
}

StoreError Connection::last_error() const {
  if (db_ == nullptr) return closed_error();
  return StoreError::database(sqlite3_errmsg(db_));
}

// ---- Transaction -------------------------------------------------------------------------

namespace {

// Transactions bracket every command; their statements are prepared once like any other.
StoreResult<void> run_cached(Connection& db, std::string_view sql) {
  // Each call site passes a literal, so every begin, commit and rollback reuses one cached
  // statement per text.
  KESTRO_ASSIGN_OR_RETURN(auto stmt, db.prepare(sql));
  return stmt.run();
}

}  // namespace

StoreResult<Transaction> Transaction::begin(Connection& db) {
  KESTRO_TRY(run_cached(db, "BEGIN DEFERRED"));
  return Transaction(&db);
}

StoreResult<Transaction> Transaction::begin_write(Connection& db) {
  KESTRO_TRY(run_cached(db, "BEGIN IMMEDIATE"));
  return Transaction(&db);
}

// open_ moves with the guard, so exactly one of the two objects can roll back.
Transaction::Transaction(Transaction&& other) noexcept
    : db_(other.db_), open_(std::exchange(other.open_, false)) {}

Transaction::~Transaction() {
  // A destructor cannot report failure, so the result of the rollback is dropped.
  if (open_) (void)run_cached(*db_, "ROLLBACK");
}

StoreResult<void> Transaction::commit() {
  auto result = run_cached(*db_, "COMMIT");
  if (result) {
    // open_ stays true when COMMIT fails, so the guard's destructor then rolls the transaction
    // back.
    open_ = false;
  }
  return result;
}

}  // namespace kestro::sql
