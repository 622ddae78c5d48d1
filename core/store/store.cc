// Opening the store and migrating its schema.
//
// Schema versions move only forward: 0 (new file) -> 1 -> 2. The repeat table stands beside
// the versions and is added to any file that lacks it. Each step runs in its own
// transaction together with the PRAGMA that records it, so a crash or failure leaves the file
// at the last version whose step committed, and the next start retries from there.
// A version above kSchemaVersion belongs to a newer program and is refused before anything is
// written.
//
// Several processes may open a new file at once (the desktop program and kestro-cli). Each
// step therefore takes the write lock first and reads the version again under it: whoever
// waited finds the step done and moves on. The device id is created the same way.
#include "core/store/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <system_error>

#include "core/store/schema.h"

namespace kestro {
namespace {

StoreResult<std::int64_t> read_user_version(sql::Connection& db) {
  KESTRO_ASSIGN_OR_RETURN(auto version, sql::read_row(db, "PRAGMA user_version", sql::first_int));
  return version.value_or(0);
}

// Runs the migration steps still missing. Fails with NewerVersion when another program
// moved the file past this one's version meanwhile.
StoreResult<void> migrate(sql::Connection& db) {
  while (true) {
    KESTRO_ASSIGN_OR_RETURN(auto tx, sql::Transaction::begin_write(db));
    KESTRO_ASSIGN_OR_RETURN(std::int64_t version, read_user_version(db));
    if (version > kSchemaVersion) return unexpected(StoreError::newer_version());
    if (version == kSchemaVersion) return tx.commit();
    if (version <= 0) {
      KESTRO_TRY(db.exec(schema::kVersion1));
      KESTRO_TRY(db.exec(schema::kLocalSettingTable));
      KESTRO_TRY(db.exec("PRAGMA user_version = 1;"));
    } else {
      KESTRO_TRY(db.exec(schema::kVersion2));
      KESTRO_TRY(db.exec("PRAGMA user_version = 2;"));
    }
    KESTRO_TRY(tx.commit());
  }
}

// The repeat table and this program's indexes live outside the versions, so a file written by
// the mobile client (or by an older KESTRO.) at the current version may lack them. Looked for
// first, in one query: a file that has them all is opened without the write lock and without
// parsing their scripts, which every kestro-cli run would otherwise pay for.
StoreResult<void> ensure_local_objects(sql::Connection& db) {
  bool has_table = false;
  std::size_t indexes = 0;
  KESTRO_TRY(
      sql::for_each_row(db, "SELECT type, name FROM sqlite_schema WHERE type IN ('table', 'index')",
                        [&](const sql::Statement& row) {
                          const std::string type = row.get_text(0);
                          const std::string name = row.get_text(1);
                          if (type == "table") {
                            has_table = has_table || name == "task_repeat";
                          } else if (std::ranges::find(schema::kLocalIndexNames, name) !=
                                     std::end(schema::kLocalIndexNames)) {
                            ++indexes;
                          }
                        }));
  if (!has_table) {
    KESTRO_TRY(sql::in_write_transaction(
        db, [&](sql::Transaction&) { return db.exec(schema::kRepeatTable); }));
  }
  if (indexes != std::size(schema::kLocalIndexNames)) KESTRO_TRY(db.exec(schema::kLocalIndexes));
  return {};
}

StoreResult<std::optional<std::string>> read_device_id(sql::Connection& db) {
  return sql::read_row(db, "SELECT value FROM local_setting WHERE key = 'device_id'",
                       sql::first_text);
}

StoreResult<std::string> load_or_create_device_id(sql::Connection& db, IdGenerator& ids) {
  KESTRO_ASSIGN_OR_RETURN(auto existing, read_device_id(db));
  if (existing) return std::move(*existing);
  return sql::in_write_transaction(db, [&](sql::Transaction&) -> StoreResult<std::string> {
    KESTRO_ASSIGN_OR_RETURN(auto created_meanwhile, read_device_id(db));
    if (created_meanwhile) return std::move(*created_meanwhile);
    std::string id = ids.next();
    KESTRO_ASSIGN_OR_RETURN(
        auto insert, db.prepare("INSERT INTO local_setting (key, value) VALUES ('device_id', ?1)"));
    KESTRO_TRY(insert.bind(1, id).run());
    return id;
  });
}

// The user's records are nobody else's: a data folder made here is for the owner alone.
StoreResult<void> create_data_dir(const std::filesystem::path& data_dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(data_dir, ec)) return {};
  std::filesystem::create_directories(data_dir, ec);
  if (!ec) std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, ec);
  if (ec) {
    return unexpected(StoreError::database("cannot create the data directory " + data_dir.string() +
                                           ": " + ec.message()));
  }
  return {};
}

// SQLite creates a new database readable by all (0644 less the umask), and gives its journal
// files the database's mode; a file made here first, empty (which SQLite takes as a new
// database), keeps them all private. Any failure is left to SQLite's own open to report.
void create_private_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

}  // namespace

bool Store::still_at_path() const {
  if (!file_) return true;
  struct stat now {};
  if (::stat((data_dir_ / kDataFileName).c_str(), &now) != 0) return false;
  return now.st_dev == file_->device && now.st_ino == file_->inode;
}

void configure_store_library() {
  // Fails harmlessly where SQLite has started already.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

StoreResult<Store> open_store(const std::filesystem::path& data_dir) {
  KESTRO_TRY(create_data_dir(data_dir));
  const std::filesystem::path file = data_dir / kDataFileName;
  create_private_file(file);
  KESTRO_ASSIGN_OR_RETURN(auto db, sql::Connection::open(file.string()));
  // Taken right after the open: the file SQLite opened is the one at the path now.
  std::optional<Store::FileIdentity> identity;
  if (struct stat opened{}; ::stat(file.c_str(), &opened) == 0) {
    identity = Store::FileIdentity{static_cast<std::uint64_t>(opened.st_dev),
                                   static_cast<std::uint64_t>(opened.st_ino)};
  }
  // Every kestro-cli run opens and closes the file; creating and deleting the log and its
  // index each time cost more than the read itself. The last connection to close still
  // checkpoints the log, and with a size limit set also empties it, so a kestro.db replaced
  // while no program runs never meets log frames of the file it replaced.
  KESTRO_TRY(db.keep_write_ahead_log());
  // Pages of the file are read through a memory map rather than one read call each: over a
  // large store those calls were a third of a kestro-cli run. SQLite maps no more than the
  // file holds and keeps the log's frames out of the map, so the locking stays as it was.
  KESTRO_TRY(
      db.exec_waiting("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                      "PRAGMA foreign_keys = ON; PRAGMA journal_size_limit = 1048576; "
                      "PRAGMA mmap_size = 268435456;"));

  KESTRO_ASSIGN_OR_RETURN(std::int64_t version, read_user_version(db));
  if (version > kSchemaVersion) return unexpected(StoreError::newer_version());
  if (version < kSchemaVersion) KESTRO_TRY(migrate(db));
  KESTRO_TRY(ensure_local_objects(db));

  Store store(std::move(db));
  store.data_dir_ = data_dir;
  store.file_ = identity;
  KESTRO_ASSIGN_OR_RETURN(store.device_id_, load_or_create_device_id(store.db_, store.ids_));
  return store;
}

StoreResult<void> drop_retired_indexes(Store& store) {
  return store.db().exec(schema::kDropRetiredLocalIndexes);
}

std::filesystem::path default_data_dir() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid for XDG folders and are ignored.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return ".";
  }
  return base / "app.kestro.desktop";
}

StoreResult<std::optional<std::string>> get_setting(Store& store, std::string_view key) {
  return sql::read_row(store.db(), "SELECT value FROM local_setting WHERE key = ?1",
                       sql::first_text, key);
}

StoreResult<void> set_setting(Store& store, std::string_view key, std::string_view value) {
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt, store.db().prepare("INSERT INTO local_setting (key, value) VALUES (?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
  return stmt.bind(1, key).bind(2, value).run();
}

std::optional<std::string> peek_setting(const std::filesystem::path& data_dir,
                                        std::string_view key) {
  std::error_code ec;
  const std::filesystem::path file = data_dir / kDataFileName;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  // A connection of its own rather than sql::Connection: no busy wait (a locked file gives
  // none at once) and no statement cache for a single read.
  sqlite3* db = nullptr;
  std::optional<std::string> value;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM local_setting WHERE key = ?1", -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      if (const unsigned char* text = sqlite3_column_text(stmt, 0)) {
        value = std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
      }
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  return value;
}

}  // namespace kestro
