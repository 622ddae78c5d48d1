#include "core/store/daily_backups.h"

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "core/store/backup.h"
#include "core/store/sqlite.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::StoreTest;
using testing::TempDir;

class DailyBackupTest : public StoreTest {};

std::string day(DayNumber number) {
  return format_date(number);
}

std::set<std::string> daily_dates(const std::filesystem::path& data_dir) {
  std::set<std::string> dates;
  for (const BackupFile& file : list_backups(data_dir)) {
    if (file.daily) dates.insert(file.date);
  }
  return dates;
}

TEST(DailyBackupRotation, KeepsSevenDaysAndTheNewestOfFourOlderWeeks) {
  struct Case {
    const char* name;
    std::vector<std::string> dates;
    std::vector<std::string> rotated_out;
  };
  const Case cases[] = {
      {"seven or fewer: all stay",
       {"2026-03-01", "2026-03-02", "2026-03-03", "2026-03-05", "2026-03-08", "2026-03-09",
        "2026-03-10"},
       {}},
      // Newest seven: 10 Mar back to 4 Mar. Older: 3 Mar (week of 2 Mar) stands for its week,
      // 2 Mar goes; 1 Mar (a Sunday) is the newest of the week before.
      {"an eighth and ninth day",
       {"2026-03-01", "2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06",
        "2026-03-07", "2026-03-08", "2026-03-09", "2026-03-10"},
       {"2026-03-02"}},
      // Gaps (the program did not run) count backups, not days.
      {"a fifth older week goes",
       {"2026-01-04", "2026-01-11", "2026-01-18", "2026-01-25", "2026-02-01", "2026-03-01",
        "2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-07"},
       {"2026-01-04"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dates_to_rotate_out(c.dates), c.rotated_out);
  }
}

// Sixty days of the program running, one backup a day, with the date as an input: every
// day ends with today's file, the six before it, and one file for each of the four weeks
// before those; the user's own files and the copies taken before a restore stay.
TEST_F(DailyBackupTest, DailyBackupsRotateOverSixtySimulatedDays) {
  const std::filesystem::path folder = backups_dir(dir());
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "my-notes.db") << "mine";
  std::ofstream(folder / "kestro-2025-12-01.db.bak") << "mine too";
  std::ofstream(folder / "kestro-before-restore-2025-12-01-101500.db") << "copy";
  exec("INSERT INTO local_setting (key, value) VALUES ('marker', 'kept')");

  const DayNumber first = *parse_date("2026-01-01");
  for (DayNumber today = first; today < first + 60; ++today) {
    ASSERT_TRUE(write_daily_backup(dir(), day(today))) << day(today);
    const std::set<std::string> kept = daily_dates(dir());
    for (DayNumber back = 0; back < 7 && today - back >= first; ++back) {
      EXPECT_TRUE(kept.contains(day(today - back))) << day(today) << " lacks " << day(today - back);
    }
    EXPECT_LE(kept.size(), 11u) << day(today);
  }
  // 1 Mar 2026 is a Sunday: the newest seven run from 23 Feb; before them, the Sundays
  // of the four weeks before.
  const std::set<std::string> expected = {"2026-02-01", "2026-02-08", "2026-02-15", "2026-02-22",
                                          "2026-02-23", "2026-02-24", "2026-02-25", "2026-02-26",
                                          "2026-02-27", "2026-02-28", "2026-03-01"};
  EXPECT_EQ(daily_dates(dir()), expected);
  EXPECT_TRUE(std::filesystem::exists(folder / "my-notes.db"));
  EXPECT_TRUE(std::filesystem::exists(folder / "kestro-2025-12-01.db.bak"));
  EXPECT_TRUE(std::filesystem::exists(folder / "kestro-before-restore-2025-12-01-101500.db"));

  // A kept file is a whole store of its own.
  TempDir restored;
  std::filesystem::copy_file(folder / daily_backup_name("2026-03-01"),
                             restored.path() / "kestro.db");
  auto opened = open_store(restored.path());
  ASSERT_TRUE(opened) << opened.error().text();
  auto marker = get_setting(*opened, "marker");
  ASSERT_TRUE(marker);
  EXPECT_EQ(*marker, "kept");
}

TEST_F(DailyBackupTest, ADayWithABackupAlreadyWritesNothingMore) {
  ASSERT_TRUE(write_daily_backup(dir(), "2026-01-05"));
  exec("INSERT INTO local_setting (key, value) VALUES ('later', 'x')");
  ASSERT_TRUE(write_daily_backup(dir(), "2026-01-05"));
  auto copy = check_store_file(backups_dir(dir()) / daily_backup_name("2026-01-05"));
  ASSERT_TRUE(copy);
  sqlite3* raw = nullptr;
  const auto file = backups_dir(dir()) / daily_backup_name("2026-01-05");
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(raw, "SELECT count(*) FROM local_setting WHERE key = 'later'", -1, &stmt,
                     nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
}

TEST_F(DailyBackupTest, ABackupThatCannotBeWrittenFailsAndLeavesNoFile) {
  // A file where the folder should be.
  std::ofstream(backups_dir(dir())) << "in the way";
  EXPECT_FALSE(write_daily_backup(dir(), "2026-01-05"));
  std::filesystem::remove(backups_dir(dir()));
  std::filesystem::create_directories(backups_dir(dir()));
  // No store to copy.
  TempDir empty;
  std::filesystem::create_directories(backups_dir(empty.path()));
  EXPECT_FALSE(write_daily_backup(empty.path(), "2026-01-05"));
  EXPECT_TRUE(list_backups(empty.path()).empty());
  EXPECT_TRUE(std::filesystem::is_empty(backups_dir(empty.path())));
}

TEST_F(DailyBackupTest, PartFilesOfCopiesCutOffLongAgoAreRemovedAndNothingElse) {
  const std::filesystem::path folder = backups_dir(dir());
  std::filesystem::create_directories(folder);
  const auto two_hours_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  const std::pair<const char*, bool> files[] = {
      {"kestro-2026-01-01.db.part-4242", false},  // a copy cut off two hours ago
      {"kestro-before-restore-2026-01-01-101500.db.part-7", false},
      {"notes.db.part-1", true},              // not one of ours
      {"kestro-2026-01-01.db.part-x", true},  // not a part file of ours
  };
  for (const auto& [name, kept] : files) {
    std::ofstream(folder / name) << "partial";
    std::filesystem::last_write_time(folder / name, two_hours_ago);
  }
  std::ofstream(folder / "kestro-2026-01-04.db.part-99") << "a copy under way";

  ASSERT_TRUE(write_daily_backup(dir(), "2026-01-05"));
  for (const auto& [name, kept] : files)
    EXPECT_EQ(std::filesystem::exists(folder / name), kept) << name;
  EXPECT_TRUE(std::filesystem::exists(folder / "kestro-2026-01-04.db.part-99"));
}

TEST_F(DailyBackupTest, ListedBackupsAreOursNewestFirst) {
  const std::filesystem::path folder = backups_dir(dir());
  std::filesystem::create_directories(folder);
  for (const char* name :
       {"kestro-2026-01-03.db", "kestro-2026-01-05.db",
        "kestro-before-restore-2026-01-05-093000.db",
        "kestro-before-restore-2026-01-05-093000-2.db", "kestro-2026-02-30.db",
        "kestro-26-01-05.db", "kestro-before-restore-2026-01-05-0930.db", "notes.txt"}) {
    std::ofstream(folder / name) << "12345";
  }
  std::vector<std::string> names;
  for (const BackupFile& file : list_backups(dir())) {
    names.push_back(file.path.filename().string());
    EXPECT_EQ(file.size, 5u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "kestro-2026-01-05.db", "kestro-before-restore-2026-01-05-093000-2.db",
                       "kestro-before-restore-2026-01-05-093000.db", "kestro-2026-01-03.db"}));
  // A second restore in the same second gets a name of its own.
  EXPECT_EQ(before_restore_path(dir(), "2026-01-05", 9 * 60 + 30, 0).filename(),
            "kestro-before-restore-2026-01-05-093000-3.db");
}

}  // namespace
}  // namespace kestro
