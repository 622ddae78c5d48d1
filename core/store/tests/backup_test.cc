/*
 * Tests the checking, backing up and restoring of the store's data file. check_store_file must
 * accept a file written by backup_store and sort each bad file by error kind. restore_store must
 * put a backup in place so that a fresh open_store sees it, and keep the data it replaced at a
 * given path. That kept copy must include a write another connection commits while the restore
 * runs. A refused restore must leave the data untouched. Each test works on the fixture's store
 * and a temporary folder of its own.
 */
#include "core/store/backup.h"

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "core/store/sqlite.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::StoreTest;
using testing::TempDir;

class BackupTest : public StoreTest {};

// A data file written the way another program would, with its user version and tables.
std::filesystem::path raw_file(const TempDir& dir, const char* name, const char* script) {
  const std::filesystem::path file = dir.path() / name;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK) << name;
  sqlite3_close(db);
  return file;
}

TEST_F(BackupTest, OnlyAnIntactStoreOfAKnownVersionCanBeRestored) {
  TempDir files;
  std::ofstream(files.path() / "notes.txt") << "not a database at all, but long enough to be read";
  std::ofstream(files.path() / "empty.db");
  const auto good = files.path() / "good.db";
  ASSERT_TRUE(backup_store(store(), good));
  const auto newer = files.path() / "newer.db";
  ASSERT_TRUE(backup_store(store(), newer));
  // newer.db starts as a real backup, and only its user version is raised here, so its tables are
  // intact and the version alone decides that it is refused.
  raw_file(files, "newer.db", "PRAGMA user_version = 3");
  raw_file(files, "other.db", "CREATE TABLE task (id TEXT); PRAGMA user_version = 2");
  // The header of a table's page overwritten: SQLite opens the file but the check finds it.
  const auto damaged = files.path() / "damaged.db";
  std::filesystem::copy_file(good, damaged);
  {
    std::fstream bytes(damaged, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(4096);
    bytes << std::string(8, '\xff');
  }

  struct Case {
    const char* name;
    std::filesystem::path file;
    std::optional<StoreError::Kind> error;
  };
  // An empty error means the file must pass the check; otherwise the check must fail with exactly
  // that kind.
  const Case cases[] = {
      {"a backup", good, std::nullopt},
      {"missing", files.path() / "missing.db", StoreError::Kind::Invalid},
      {"not SQLite", files.path() / "notes.txt", StoreError::Kind::Invalid},
      {"an empty file", files.path() / "empty.db", StoreError::Kind::Invalid},
      {"another program's database", files.path() / "other.db", StoreError::Kind::Invalid},
      {"a newer version", newer, StoreError::Kind::NewerVersion},
      {"damaged", damaged, StoreError::Kind::Database},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = check_store_file(c.file);
    if (!c.error) {
      EXPECT_TRUE(checked) << checked.error().text();
    } else {
      // The assertion ends the test on an unexpected pass, so error() below is only read on a
      // failed result.
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().kind(), *c.error) << checked.error().text();
    }
  }
}

TEST_F(BackupTest, RestorePutsTheBackupInPlaceForEveryConnection) {
  exec("INSERT INTO local_setting (key, value) VALUES ('era', 'then')");
  TempDir files;
  const auto copy = files.path() / "then.db";
  ASSERT_TRUE(backup_store(store(), copy));
  exec("UPDATE local_setting SET value = 'now' WHERE key = 'era'");
  exec("INSERT INTO local_setting (key, value) VALUES ('only-now', 'x')");

  const auto kept = files.path() / "before.db";
  // The third argument is where the data being replaced is kept.
  ASSERT_TRUE(restore_store(store(), copy, kept));
  // Opening anew from dir(), rather than reading through the fixture's connection, shows that the
  // file itself changed for any later connection.
  auto reopened = open_store(dir());
  ASSERT_TRUE(reopened) << reopened.error().text();
  EXPECT_EQ(*get_setting(*reopened, "era"), "then");
  EXPECT_EQ(*get_setting(*reopened, "only-now"), std::nullopt);
  EXPECT_EQ(query("PRAGMA journal_mode"), "wal");
  // What it replaced is kept whole.
  ASSERT_TRUE(check_store_file(kept));
  // The kept copy is placed under kDataFileName in a folder of its own so that open_store opens it
  // as a store.
  TempDir before;
  std::filesystem::copy_file(kept, before.path() / kDataFileName);
  auto opened = open_store(before.path());
  ASSERT_TRUE(opened) << opened.error().text();
  EXPECT_EQ(*get_setting(*opened, "era"), "now");
  EXPECT_EQ(*get_setting(*opened, "only-now"), "x");
}

TEST_F(BackupTest, AWriteInFlightWhenTheRestoreStartsIsInTheKeptCopy) {
  TempDir files;
  const auto copy = files.path() / "then.db";
  ASSERT_TRUE(backup_store(store(), copy));
  // Another process is in the middle of a write when the restore begins and commits a moment
  // later: its write must be in the copy kept of the data, not lost between copy and restore.
  std::promise<void> holding;
  // The writer's own connection takes the write lock with BEGIN IMMEDIATE and inserts, then
  // signals, then commits 200 ms later, so the restore starts while that write is still
  // uncommitted.
  std::thread writer([&] {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir() / kDataFileName).c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other,
                           "BEGIN IMMEDIATE; "
                           "INSERT INTO local_setting (key, value) VALUES ('late', 'kept')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    holding.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
  });
  // Waiting here makes sure the writer holds its lock before restore_store is called.
  holding.get_future().wait();
  const auto kept = files.path() / "before.db";
  const auto restored = restore_store(store(), copy, kept);
  // Joined before any assertion, so the writer's checks finish first and an early return cannot
  // leave the thread joinable.
  writer.join();
  ASSERT_TRUE(restored) << restored.error().text();
  TempDir before;
  std::filesystem::copy_file(kept, before.path() / kDataFileName);
  auto in_copy = open_store(before.path());
  ASSERT_TRUE(in_copy) << in_copy.error().text();
  EXPECT_EQ(*get_setting(*in_copy, "late"), "kept");
}

TEST_F(BackupTest, ARefusedRestoreLeavesTheDataAsItWas) {
  exec("INSERT INTO local_setting (key, value) VALUES ('era', 'now')");
  TempDir files;
  const auto newer = files.path() / "newer.db";
  ASSERT_TRUE(backup_store(store(), newer));
  // The file's rows change as well as its version, so an 'era' still reading 'now' afterwards
  // shows that nothing from the refused file reached the store.
  raw_file(files, "newer.db", "UPDATE local_setting SET value = 'future'; PRAGMA user_version = 3");
  auto restored = restore_store(store(), newer, files.path() / "before.db");
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().kind(), StoreError::Kind::NewerVersion);
  EXPECT_EQ(query("SELECT value FROM local_setting WHERE key = 'era'"), "now");
}

}  // namespace
}  // namespace kestro
