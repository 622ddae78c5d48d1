// Opening the store and migrating its schema.
//
// Schema versions move only forward: 0 (new file) -> 1 -> 2. Each step runs in its own
// transaction together with the PRAGMA that records it, so a crash or failure leaves the file
// at the last version whose step committed, and the next start retries from there.
// A version above kSchemaVersion belongs to a newer program and is refused before anything is
// written.
#include "core/store/store.h"

#include <cstdlib>
#include <system_error>

#include "core/store/schema.h"

namespace kestro {
namespace {

StoreResult<std::int64_t> read_user_version(sql::Connection& db) {
  KESTRO_ASSIGN_OR_RETURN(auto stmt, db.prepare("PRAGMA user_version"));
  KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
  return row ? stmt.get_int(0) : 0;
}

StoreResult<void> migrate_step(sql::Connection& db, const char* script, const char* extra,
                               const char* set_version) {
  KESTRO_ASSIGN_OR_RETURN(auto tx, sql::Transaction::begin(db));
  KESTRO_TRY(db.exec(script));
  if (extra != nullptr) KESTRO_TRY(db.exec(extra));
  KESTRO_TRY(db.exec(set_version));
  return tx.commit();
}

StoreResult<std::string> load_or_create_device_id(sql::Connection& db, IdGenerator& ids) {
  {
    KESTRO_ASSIGN_OR_RETURN(auto select,
                            db.prepare("SELECT value FROM local_setting WHERE key = 'device_id'"));
    KESTRO_ASSIGN_OR_RETURN(bool row, select.step());
    if (row) return select.get_text(0);
  }
  std::string id = ids.next();
  KESTRO_ASSIGN_OR_RETURN(
      auto insert, db.prepare("INSERT INTO local_setting (key, value) VALUES ('device_id', ?1)"));
  KESTRO_TRY(insert.bind(1, id).run());
  return id;
}

}  // namespace

StoreResult<Store> open_store(const std::filesystem::path& data_dir) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    return unexpected(StoreError::database("cannot create the data directory " + data_dir.string() +
                                           ": " + ec.message()));
  }
  KESTRO_ASSIGN_OR_RETURN(auto db, sql::Connection::open((data_dir / "kestro.db").string()));
  KESTRO_TRY(
      db.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
              "PRAGMA foreign_keys = ON;"));

  KESTRO_ASSIGN_OR_RETURN(std::int64_t version, read_user_version(db));
  if (version > kSchemaVersion) return unexpected(StoreError::newer_version());
  if (version <= 0) {
    KESTRO_TRY(migrate_step(db, schema::kVersion1, schema::kLocalSettingTable,
                            "PRAGMA user_version = 1;"));
    version = 1;
  }
  if (version == 1) {
    KESTRO_TRY(migrate_step(db, schema::kVersion2, nullptr, "PRAGMA user_version = 2;"));
  }

  Store store(std::move(db));
  KESTRO_ASSIGN_OR_RETURN(store.device_id_, load_or_create_device_id(store.db_, store.ids_));
  store.content_ = load_content_catalogue();
  return store;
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
  KESTRO_ASSIGN_OR_RETURN(auto stmt,
                          store.db().prepare("SELECT value FROM local_setting WHERE key = ?1"));
  stmt.bind(1, key);
  KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
  if (!row) return std::optional<std::string>();
  return std::optional<std::string>(stmt.get_text(0));
}

StoreResult<void> set_setting(Store& store, std::string_view key, std::string_view value) {
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt, store.db().prepare("INSERT INTO local_setting (key, value) VALUES (?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
  return stmt.bind(1, key).bind(2, value).run();
}

}  // namespace kestro
