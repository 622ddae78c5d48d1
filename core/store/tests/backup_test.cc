#include "core/store/backup.h"

#include <sqlite3.h>

#include <fstream>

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

  ASSERT_TRUE(restore_store(store(), copy));
  auto reopened = open_store(dir());
  ASSERT_TRUE(reopened) << reopened.error().text();
  EXPECT_EQ(*get_setting(*reopened, "era"), "then");
  EXPECT_EQ(*get_setting(*reopened, "only-now"), std::nullopt);
  EXPECT_EQ(query("PRAGMA journal_mode"), "wal");
}

TEST_F(BackupTest, ARefusedRestoreLeavesTheDataAsItWas) {
  exec("INSERT INTO local_setting (key, value) VALUES ('era', 'now')");
  TempDir files;
  const auto newer = files.path() / "newer.db";
  ASSERT_TRUE(backup_store(store(), newer));
  raw_file(files, "newer.db", "UPDATE local_setting SET value = 'future'; PRAGMA user_version = 3");
  auto restored = restore_store(store(), newer);
  ASSERT_FALSE(restored);
  EXPECT_EQ(restored.error().kind(), StoreError::Kind::NewerVersion);
  EXPECT_EQ(query("SELECT value FROM local_setting WHERE key = 'era'"), "now");
}

}  // namespace
}  // namespace kestro
