#include "core/store/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kestro {
namespace {

std::string error_of(sqlite3* db, int rc) {
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Copies every page of `source` into `destination` in one step, which is one read
// transaction of the source: a snapshot, while other processes go on writing to its log.
std::string copy_pages(sqlite3* destination, sqlite3* source) {
  sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
  if (backup == nullptr) return sqlite3_errmsg(destination);
  const int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  return rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errstr(rc));
}

// The single integer or text of a one-row query; none when it fails or returns nothing.
std::optional<std::string> single_text(sqlite3* db, const char* query, int* rc_out = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, query, -1, &stmt, nullptr);
  std::optional<std::string> value;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      value = text != nullptr ? std::string(text) : std::string();
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  if (rc_out != nullptr) *rc_out = rc;
  return value;
}

StoreResult<void> copy_to_file(sqlite3* source, const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary += ".part-" + std::to_string(::getpid());
  // Made empty and private first, which SQLite takes as a new database and keeps: a copy of
  // the user's records is theirs alone, as the data file is. A failure is left to the open.
  if (const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      fd >= 0) {
    ::close(fd);
  }
  sqlite3* copy = nullptr;
  int rc =
      sqlite3_open_v2(temporary.c_str(), &copy,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::string error = rc == SQLITE_OK ? copy_pages(copy, source) : error_of(copy, rc);
  // Pages are copied as they are, damage included; such a copy would be refused by restore,
  // and among the daily backups it would push out the intact ones.
  if (error.empty()) {
    const auto check = single_text(copy, "PRAGMA quick_check");
    if (!check) {
      error = sqlite3_errmsg(copy);
    } else if (*check != "ok") {
      // The first problem is enough to name; the report may go on for pages.
      std::string_view first = *check;
      if (constexpr std::string_view kHeading = "*** in database main ***\n";
          first.starts_with(kHeading)) {
        first.remove_prefix(kHeading.size());
      }
      first = first.substr(0, first.find('\n'));
      error = "the data is damaged (" + std::string(first) + "); no copy was written";
    }
  }
  // The copy stands alone: no write-ahead log beside it.
  if (error.empty() &&
      sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(copy);
  }
  sqlite3_close_v2(copy);
  std::error_code ec;
  if (error.empty()) {
    std::filesystem::rename(temporary, target, ec);
    if (ec) error = ec.message();
  }
  if (!error.empty()) {
    std::filesystem::remove(temporary, ec);
    return unexpected(StoreError::database(error));
  }
  return {};
}

// A read-only connection that closes itself.
struct ReadOnlyFile {
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  explicit ReadOnlyFile(const std::filesystem::path& file) {
    rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db, sql::Connection::kBusyTimeoutMs);
  }
  ~ReadOnlyFile() { sqlite3_close_v2(db); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
};

StoreError not_a_store() {
  return StoreError::invalid("not a KESTRO. data file");
}

StoreResult<void> check_open_file(sqlite3* db) {
  int rc = SQLITE_OK;
  // SQLite reads the header lazily: the first query is where a file that is no database
  // at all shows itself.
  const auto version = single_text(db, "PRAGMA user_version", &rc);
  if (rc == SQLITE_NOTADB) return unexpected(not_a_store());
  if (!version) return unexpected(StoreError::database(sqlite3_errmsg(db)));
  const long long number = std::strtoll(version->c_str(), nullptr, 10);
  if (number > kSchemaVersion) return unexpected(StoreError::newer_version());
  const auto tables =
      single_text(db,
                  "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN "
                  "('task', 'daily_plan', 'daily_action', 'activity_session', "
                  "'recommendation_event', 'local_setting')");
  if (number < 1 || !tables || *tables != "6") return unexpected(not_a_store());
  const auto check = single_text(db, "PRAGMA quick_check");
  if (!check) return unexpected(StoreError::database(sqlite3_errmsg(db)));
  if (*check != "ok") return unexpected(StoreError::database("the file is damaged: " + *check));
  return {};
}

}  // namespace

StoreResult<void> backup_store(Store& store, const std::filesystem::path& target) {
  return copy_to_file(store.db().handle(), target);
}

StoreResult<void> backup_file(const std::filesystem::path& db_file,
                              const std::filesystem::path& target) {
  ReadOnlyFile source(db_file);
  if (source.rc != SQLITE_OK)
    return unexpected(StoreError::database(error_of(source.db, source.rc)));
  return copy_to_file(source.db, target);
}

StoreResult<void> check_store_file(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return unexpected(StoreError::invalid("no such file: " + file.string()));
  }
  ReadOnlyFile source(file);
  if (source.rc != SQLITE_OK)
    return unexpected(StoreError::database(error_of(source.db, source.rc)));
  return check_open_file(source.db);
}

StoreResult<void> restore_store(Store& store, const std::filesystem::path& source_file,
                                const std::filesystem::path& keep_at) {
  KESTRO_TRY(check_store_file(source_file));
  ReadOnlyFile source(source_file);
  if (source.rc != SQLITE_OK)
    return unexpected(StoreError::database(error_of(source.db, source.rc)));
  sqlite3* live = store.db().handle();
  sqlite3_backup* restore = sqlite3_backup_init(live, "main", source.db, "main");
  if (restore == nullptr) return unexpected(StoreError::database(sqlite3_errmsg(live)));
  // A step of no pages takes the data file's write lock and keeps it to the end, so that no
  // write of another process lands between the copy of what is there and the restore, where
  // it would be in neither.
  int rc = sqlite3_backup_step(restore, 0);
  std::string error = rc == SQLITE_OK || rc == SQLITE_DONE ? std::string() : sqlite3_errstr(rc);
  if (error.empty()) {
    // A connection of its own: readers pass the write lock, and this one reads everything
    // written before it was taken.
    ReadOnlyFile current(sqlite3_db_filename(live, "main"));
    auto kept =
        current.rc == SQLITE_OK
            ? copy_to_file(current.db, keep_at)
            : StoreResult<void>(unexpected(StoreError::database(error_of(current.db, current.rc))));
    if (!kept) error = kept.error().text();
  }
  if (error.empty()) {
    rc = sqlite3_backup_step(restore, -1);
    if (rc != SQLITE_DONE) error = sqlite3_errstr(rc);
  }
  // Unfinished, it rolls the destination back: nothing of the backup is written.
  sqlite3_backup_finish(restore);
  if (!error.empty()) return unexpected(StoreError::database(error));
  return {};
}

}  // namespace kestro
