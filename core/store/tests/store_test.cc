/*
 * Tests opening the store's SQLite file: building a new schema, migrating version 1 and version 2
 * files written by another client, keeping its own indexes, refusing a newer version, rolling back
 * a failed migration, file permissions, spotting a replaced file, and the write-ahead log between
 * runs. It also covers peek_setting, the StoreError texts, settings inside a transaction, id
 * generation and the choice of data directory. RawDb opens the same file as an independent
 * connection through the SQLite C API. Tests use it to set up state before open_store and to
 * inspect what open_store left.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "core/store/schema.h"
#include "core/store/store.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::StoreTest;
using testing::TempDir;

// Direct access to a database file, as another client (the sqlite3 shell, the mobile app)
// would have it.
class RawDb {
 public:
  // sqlite3_open hands back a handle even when it fails, and the destructor closes it either way.
  // Short-lived instances therefore do not hold the file during the open_store calls that follow.
  explicit RawDb(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open((file).c_str(), &db_), SQLITE_OK);
  }
  ~RawDb() { sqlite3_close(db_); }
  // sqlite3_exec runs every statement in the text. The error message is printed, then freed.
  void exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
  }
  // Returns the first column of the first row as text. It returns an empty string both when there
  // is no row and when the value is NULL.
  std::string text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::string out;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return out;
  }
  // Lists the schema objects of one type, skipping SQLite's internal sqlite_ names such as the
  // automatic indexes of primary keys.
  std::set<std::string> names(const char* type) {
    std::set<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(
        db_, "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%'", -1,
        &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, type, -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      out.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The exact set of tables every successful open must leave, whether the file was created or
// migrated.
const std::set<std::string> kTables = {
    "task",          "daily_plan", "daily_action",  "activity_session", "recommendation_event",
    "local_setting", "easy_day",   "easy_day_move", "task_repeat"};
const std::set<std::string> kIndexes = {
    "idx_task_status_due", "idx_daily_action_date", "idx_daily_action_task",
    "idx_activity_session_date", "idx_rec_event_at", "idx_rec_event_key", "idx_easy_day_move_date",
    "idx_task_repeat_continues",
    // This program's own, made at every open.
    "idx_task_open_rank", "idx_task_open_by_estimate", "idx_task_open_by_created",
    "idx_task_open_by_due", "idx_task_open_odd_values"};

// Columns as PRAGMA table_info reports them: name|type|notnull|default|pk, one per line.
std::string columns_of(RawDb& db, const std::string& table) {
  // One line per column in table order, joined with char(10). "notnull" is quoted because it is a
  // keyword. For example, "importance|INTEGER|1|1|0" reads NOT NULL, default 1, not part of the
  // key.
  return db.text(
      "SELECT group_concat(name || '|' || type || '|' || \"notnull\" || '|' || "
      "ifnull(dflt_value, '') || '|' || pk, char(10)) FROM pragma_table_info('" +
      table + "')");
}

// The nested folders a/b do not exist yet and must be created. The device id must be a UUID:
// position 14 holds version 7, and position 19 holds the variant digit 8, 9, a or b.
TEST(OpenStore, NewFileGetsTheWholeSchemaAndADeviceId) {
  TempDir dir;
  auto nested = dir.path() / "a" / "b";
  std::string device_id;
  {
    auto store = open_store(nested);
    ASSERT_TRUE(store) << store.error().text();
    device_id = store->device_id();
  }
  RawDb db(nested / "kestro.db");
  EXPECT_EQ(db.text("PRAGMA user_version"), "2");
  EXPECT_EQ(db.text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(db.names("table"), kTables);
  EXPECT_EQ(db.names("index"), kIndexes);
  EXPECT_EQ(db.text("SELECT value FROM local_setting WHERE key = 'device_id'"), device_id);
  ASSERT_EQ(device_id.size(), 36u);
  EXPECT_EQ(device_id[14], '7');
  EXPECT_NE(std::string("89ab").find(device_id[19]), std::string::npos);

  EXPECT_EQ(columns_of(db, "task"),
            "id|TEXT|1||1\nowner_id|TEXT|0||0\ntitle|TEXT|1||0\nimportance|INTEGER|1|1|0\n"
            "due_date|TEXT|0||0\nestimate_minutes|INTEGER|0||0\nstatus|TEXT|1|'open'|0\n"
            "completed_at|INTEGER|0||0\npostponed_count|INTEGER|1|0|0\ncreated_at|INTEGER|1||0\n"
            "updated_at|INTEGER|1||0\ndeleted_at|INTEGER|0||0\nversion|INTEGER|1|1|0\n"
            "device_id|TEXT|1||0");
  EXPECT_EQ(columns_of(db, "daily_action"),
            "id|TEXT|1||1\nowner_id|TEXT|0||0\nplan_date|TEXT|1||0\nslot|TEXT|1||0\n"
            "action_type|TEXT|1||0\ntask_id|TEXT|0||0\naction_key|TEXT|0||0\n"
            "minutes|INTEGER|0||0\nstate|TEXT|1|'open'|0\ncompleted_at|INTEGER|0||0\n"
            "created_at|INTEGER|1||0\nupdated_at|INTEGER|1||0\nversion|INTEGER|1|1|0\n"
            "device_id|TEXT|1||0");
  EXPECT_EQ(columns_of(db, "recommendation_event"),
            "id|TEXT|1||1\nrec_key|TEXT|1||0\nkind|TEXT|1||0\nevent_type|TEXT|1||0\n"
            "at_ms|INTEGER|1||0\nuntil_ms|INTEGER|0||0\ndevice_id|TEXT|1||0");
  EXPECT_EQ(columns_of(db, "easy_day"),
            "plan_date|TEXT|1||1\napplied_at|INTEGER|1||0\nprior_task_id|TEXT|0||0\n"
            "prior_minutes|INTEGER|0||0\ngood_was_open|INTEGER|1|0|0\ndevice_id|TEXT|1||0");
  // sqlite_master keeps the CREATE text without its final semicolon, hence the added ";".
  EXPECT_EQ(db.text("SELECT sql FROM sqlite_master WHERE name = 'local_setting'") + ";",
            schema::kLocalSettingTable);
  // No table or index in the schema may carry a CHECK or REFERENCES constraint.
  EXPECT_EQ(db.text("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%CHECK%' "
                    "OR sql LIKE '%REFERENCES%'"),
            "0");
}

// The device id read on the second open comes from the file, and a setting written in the first
// session is still there.
TEST(OpenStore, ReopeningKeepsTheDeviceIdAndRunsNoScript) {
  TempDir dir;
  std::string first;
  {
    auto store = open_store(dir.path());
    ASSERT_TRUE(store);
    first = store->device_id();
    ASSERT_TRUE(set_setting(*store, "marker", "kept"));
  }
  auto again = open_store(dir.path());
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(again->device_id(), first);
  EXPECT_EQ(*get_setting(*again, "marker"), std::optional<std::string>("kept"));
}

// The log and its index outlive each process (no file made and deleted per run), but the last
// connection to close leaves the log empty: a kestro.db put in place of this one afterwards
// (a restored copy) must never be read through frames of the file it replaced.
TEST(OpenStore, TheLogStaysBetweenRunsAndTheLastToCloseEmptiesIt) {
  TempDir dir;
  const auto wal = dir.path() / "kestro.db-wal";
  {
    auto store = open_store(dir.path());
    ASSERT_TRUE(store);
    ASSERT_TRUE(set_setting(*store, "marker", "written"));
    // While the store is open, the write sits in the log, so the log is not empty.
    EXPECT_GT(std::filesystem::file_size(wal), 0u);
  }
  ASSERT_TRUE(std::filesystem::exists(wal));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "kestro.db-shm"));
  // After the last close, the log file still exists but is truncated to zero.
  EXPECT_EQ(std::filesystem::file_size(wal), 0u);

  {
    auto reader = open_store(dir.path());
    ASSERT_TRUE(reader);
    EXPECT_EQ(*get_setting(*reader, "marker"), std::optional<std::string>("written"));
  }
  EXPECT_EQ(std::filesystem::file_size(wal), 0u);
}

// Builds a version 1 file from the shared schema scripts. The open must migrate it to version 2,
// adopt the device id stored in the file, and keep the existing row, whose version column reads
// its default of 1.
TEST(OpenStore, MigratesAVersionOneFileWrittenByAnotherClient) {
  TempDir dir;
  {
    RawDb db(dir.path() / "kestro.db");
    db.exec(schema::kVersion1);
    db.exec(schema::kLocalSettingTable);
    db.exec(
        "INSERT INTO task (id, title, created_at, updated_at, device_id) "
        "VALUES ('t1', 'Mobile task', 5, 5, 'phone');"
        "INSERT INTO local_setting (key, value) VALUES ('device_id', 'phone-device');"
        "PRAGMA user_version = 1;");
  }
  auto store = open_store(dir.path());
  ASSERT_TRUE(store) << store.error().text();
  EXPECT_EQ(store->device_id(), "phone-device");
  RawDb db(dir.path() / "kestro.db");
  EXPECT_EQ(db.text("PRAGMA user_version"), "2");
  EXPECT_EQ(db.names("table"), kTables);
  EXPECT_EQ(db.names("index"), kIndexes);
  EXPECT_EQ(db.text("SELECT title || '|' || device_id || '|' || version FROM task"),
            "Mobile task|phone|1");
}

TEST(OpenStore, AddsTheRepeatTableToAVersionTwoFileAndKeepsTheVersion) {
  // The mobile client writes version 2 without it and refuses any newer version.
  TempDir dir;
  {
    RawDb db(dir.path() / "kestro.db");
    db.exec(schema::kVersion1);
    db.exec(schema::kLocalSettingTable);
    db.exec(schema::kVersion2);
    db.exec(
        "INSERT INTO task (id, title, created_at, updated_at, device_id) "
        "VALUES ('t1', 'Mobile task', 5, 5, 'phone');"
        "PRAGMA user_version = 2;");
  }
  ASSERT_TRUE(open_store(dir.path()));
  RawDb db(dir.path() / "kestro.db");
  EXPECT_EQ(db.text("PRAGMA user_version"), "2");
  EXPECT_EQ(db.names("table"), kTables);
  EXPECT_EQ(db.names("index"), kIndexes);
  EXPECT_EQ(db.text("SELECT title FROM task"), "Mobile task");
  // The layout of the added table, checked the same way as the tables above.
  EXPECT_EQ(columns_of(db, "task_repeat"),
            "task_id|TEXT|1||1\nowner_id|TEXT|0||0\nrule|TEXT|1||0\ninterval_days|INTEGER|0||0\n"
            "month_day|INTEGER|0||0\ncontinues_task_id|TEXT|0||0\ncreated_at|INTEGER|1||0\n"
            "updated_at|INTEGER|1||0\ndeleted_at|INTEGER|0||0\nversion|INTEGER|1|1|0\n"
            "device_id|TEXT|1||0");
}

// Each local index is dropped in turn, and the next open must recreate it.
TEST(OpenStore, KeepsItsOwnIndexesWhateverAnotherClientOrAnEarlierVersionLeft) {
  TempDir dir;
  ASSERT_TRUE(open_store(dir.path()));
  for (const char* name : schema::kLocalIndexNames) {
    RawDb(dir.path() / "kestro.db").exec(std::string("DROP INDEX ") + name);
    ASSERT_TRUE(open_store(dir.path()));
    EXPECT_EQ(RawDb(dir.path() / "kestro.db").names("index"), kIndexes) << name;
  }
  // The ones an earlier version made stay while it may still run, until they are dropped.
  std::set<std::string> with_retired = kIndexes;
  // Indexes an earlier release made are left alone by open and removed only by
  // drop_retired_indexes, which brings the set back to exactly kIndexes.
  for (const char* name : {"idx_task_open_estimate", "idx_task_open_created", "idx_task_open_due",
                           "idx_task_open_odd"}) {
    RawDb(dir.path() / "kestro.db")
        .exec(std::string("CREATE INDEX ") + name +
              " ON task(created_at) WHERE status = 'open' AND deleted_at IS NULL");
    with_retired.insert(name);
  }
  auto store = open_store(dir.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(RawDb(dir.path() / "kestro.db").names("index"), with_retired);
  ASSERT_TRUE(drop_retired_indexes(*store));
  EXPECT_EQ(RawDb(dir.path() / "kestro.db").names("index"), kIndexes);
}

// A file claiming version 3 is refused with the newer-version text. Its version stays 3 and no
// tables are added.
TEST(OpenStore, RefusesANewerFileAndLeavesItUntouched) {
  TempDir dir;
  {
    RawDb db(dir.path() / "kestro.db");
    db.exec("PRAGMA user_version = 3;");
  }
  auto store = open_store(dir.path());
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().text(),
            "this data was created by a newer version of KESTRO. Please update the app.");
  RawDb db(dir.path() / "kestro.db");
  EXPECT_EQ(db.text("PRAGMA user_version"), "3");
  EXPECT_TRUE(db.names("table").empty());
}

// A task table with only one column makes the migration's statements fail. The file is left at
// version 0 with just that table and no indexes, so the whole step was undone.
TEST(OpenStore, AFailedMigrationStepIsRolledBack) {
  TempDir dir;
  {
    RawDb db(dir.path() / "kestro.db");
    db.exec("CREATE TABLE task (x);");
  }
  auto store = open_store(dir.path());
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind(), StoreError::Kind::Database);
  // rfind with position 0 tests whether the text starts with the prefix.
  EXPECT_EQ(store.error().text().rfind("database error: ", 0), 0u) << store.error().text();
  RawDb db(dir.path() / "kestro.db");
  EXPECT_EQ(db.text("PRAGMA user_version"), "0");
  EXPECT_EQ(db.names("table"), std::set<std::string>{"task"});
  EXPECT_TRUE(db.names("index").empty());
}

TEST(OpenStore, ANewDataFolderAndFileAreTheUsersAlone) {
  TempDir dir;
  const auto data = dir.path() / "share" / "app.kestro.desktop";
  // With umask 022, files would normally come out readable by group and others. The umask is
  // restored right after the open, before any ASSERT can return early and leave it changed.
  const mode_t old_mask = ::umask(022);
  {
    auto store = open_store(data);
    ::umask(old_mask);
    ASSERT_TRUE(store.has_value()) << store.error().text();
    ASSERT_TRUE(set_setting(*store, "k", "v"));
    namespace fs = std::filesystem;
    // A folder the store creates must be 0700, and the database, log and shared-memory files must
    // be 0600.
    EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);
    for (const char* name : {"kestro.db", "kestro.db-wal", "kestro.db-shm"}) {
      EXPECT_EQ(fs::status(data / name).permissions(),
                fs::perms::owner_read | fs::perms::owner_write)
          << name;
    }
  }
  // A folder the user made (or chose) keeps the mode it has.
  const auto chosen = dir.path() / "chosen";
  std::filesystem::create_directory(chosen);
  std::filesystem::permissions(chosen, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
  ASSERT_TRUE(open_store(chosen).has_value());
  EXPECT_EQ(std::filesystem::status(chosen).permissions() & std::filesystem::perms::group_read,
            std::filesystem::perms::group_read);
}

// The results show that still_at_path follows the file itself and not the path. Renaming the file
// away gives false, putting it back gives true, removing it gives false, and a different file
// copied in under the same name also gives false.
TEST(OpenStore, KnowsWhenItsFileIsNoLongerTheOneAtThePath) {
  TempDir dir;
  const auto file = dir.path() / "kestro.db";
  auto store = open_store(dir.path());
  ASSERT_TRUE(store.has_value());
  EXPECT_TRUE(store->still_at_path());
  ASSERT_TRUE(set_setting(*store, "k", "v")) << "writing keeps the file";
  EXPECT_TRUE(store->still_at_path());

  std::filesystem::rename(file, dir.path() / "moved.db");
  EXPECT_FALSE(store->still_at_path()) << "renamed away";
  std::filesystem::rename(dir.path() / "moved.db", file);
  EXPECT_TRUE(store->still_at_path()) << "back where it was";

  std::filesystem::remove(file);
  EXPECT_FALSE(store->still_at_path()) << "removed";
  {
    TempDir other;
    ASSERT_TRUE(open_store(other.path()).has_value());
    std::filesystem::copy_file(other.path() / "kestro.db", file);
  }
  EXPECT_FALSE(store->still_at_path()) << "a copy put in its place";
}

// A path under a regular file cannot become a directory, and the failure must come back as a
// Database error.
TEST(OpenStore, UnusableDirectoryIsADatabaseError) {
  TempDir dir;
  auto file = dir.path() / "file";
  { std::ofstream(file) << "x"; }
  auto store = open_store(file / "sub");
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind(), StoreError::Kind::Database);
}

// Names of the folder's direct entries. They are compared before and after the peeks to show
// peek_setting leaves no journal, log or other file behind.
std::set<std::string> entries_of(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Texts written before the store opens read one setting this way; whatever the folder holds,
// the read adds nothing to it and answers at once.
TEST(PeekSetting, ReadsAnExistingFileAndCreatesNothing) {
  TempDir dir;
  const auto absent = dir.path() / "absent";
  // A missing folder gives no value and is not created.
  EXPECT_EQ(peek_setting(absent, "language"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(absent));

  {
    auto store = open_store(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(peek_setting(dir.path(), "language"), std::nullopt) << "no row";
    ASSERT_TRUE(set_setting(*store, "language", "hr"));
    EXPECT_EQ(peek_setting(dir.path(), "language"), std::optional<std::string>("hr"))
        << "while the store is open";
  }
  const auto before = entries_of(dir.path());
  EXPECT_EQ(peek_setting(dir.path(), "language"), std::optional<std::string>("hr"));
  EXPECT_EQ(peek_setting(dir.path(), "theme"), std::nullopt);
  EXPECT_EQ(entries_of(dir.path()), before);

  {
    // A writer holding the file for itself: no waiting, no value.
    RawDb writer(dir.path() / "kestro.db");
    // The exclusive lock keeps the file locked until ROLLBACK. peek_setting must return no value
    // at once rather than waiting.
    writer.exec("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;");
    EXPECT_EQ(peek_setting(dir.path(), "language"), std::nullopt);
    writer.exec("ROLLBACK;");
  }

  TempDir odd;
  { std::ofstream(odd.path() / "kestro.db") << "not a database at all"; }
  // A file that is not a database gives no value instead of an error.
  EXPECT_EQ(peek_setting(odd.path(), "language"), std::nullopt);
}

TEST(StoreErrorText, HasTheFourForms) {
  EXPECT_EQ(StoreError::invalid("title is empty").text(), "invalid input: title is empty");
  EXPECT_EQ(StoreError::not_found().text(), "not found");
  EXPECT_EQ(StoreError::database("disk I/O error").text(), "database error: disk I/O error");
  EXPECT_EQ(StoreError::newer_version().text(),
            "this data was created by a newer version of KESTRO. Please update the app.");
}

class SettingsTest : public StoreTest {};

// Setting a key twice replaces its row rather than adding a second one. The double dereference
// unwraps the result and then the optional.
TEST_F(SettingsTest, MissingKeyIsNoneAndSetReplaces) {
  auto missing = get_setting(store(), "never");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_value());
  ASSERT_TRUE(set_setting(store(), "theme", "dark"));
  ASSERT_TRUE(set_setting(store(), "theme", "light"));
  EXPECT_EQ(**get_setting(store(), "theme"), "light");
  EXPECT_EQ(query_int("SELECT count(*) FROM local_setting WHERE key = 'theme'"), 1);
}

TEST_F(SettingsTest, TransactionRollsBackEverythingWhenAStatementFailsMidway) {
  // The trigger aborts any insert with the key 'bad', so the second set_setting fails halfway
  // through the transaction.
  exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON local_setting WHEN NEW.key = 'bad' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  {
    auto tx = sql::Transaction::begin(store().db());
    ASSERT_TRUE(tx);
    ASSERT_TRUE(set_setting(store(), "first", "1"));
    auto failed = set_setting(store(), "bad", "2");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "database error: refused");
  }
  // Leaving the scope without committing undid the first, successful write as well.
  EXPECT_FALSE(get_setting(store(), "first")->has_value());
}

// next_at takes a millisecond timestamp. For i below 4000 the clock reads 1000 to 1003, each value
// repeated 1000 times, and then it drops to 900. Each id must still be greater than the one
// before, as text.
TEST(Ids, AreStrictlyIncreasingVersionSevenUuids) {
  IdGenerator ids;
  std::string previous = ids.next_at(1000);
  for (int i = 0; i < 5000; ++i) {
    // The clock stands still, then goes back: ids keep increasing.
    std::string id = ids.next_at(i < 4000 ? 1000 + i / 1000 : 900);
    ASSERT_GT(id, previous);
    ASSERT_EQ(id.size(), 36u);
    ASSERT_EQ(id[14], '7');
    previous = id;
  }
  // The 48-bit timestamp fills the first 12 hex digits, with a dash after the eighth.
  EXPECT_EQ(ids.next_at(0x0123456789ab).substr(0, 13), "01234567-89ab");
}

// XDG_DATA_HOME is used only when it is absolute, so "relative" falls back to HOME/.local/share.
// With neither set, the current directory is used. The saved values are put back afterwards, but a
// variable that was empty or unset stays unset.
TEST(DataDir, FollowsXdgThenHome) {
  std::string saved_xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(default_data_dir(), std::filesystem::path("/x/data/app.kestro.desktop"));
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(default_data_dir(), std::filesystem::path("/home/u/.local/share/app.kestro.desktop"));
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_EQ(default_data_dir(), std::filesystem::path("."));
  if (!saved_xdg.empty()) setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
  if (!saved_home.empty()) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace kestro
