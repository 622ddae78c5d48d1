// The daily backups kept for the user in the data folder's "backups" folder: one file a day,
// named by its date ("kestro-2026-03-14.db"), and the copies taken before a restore
// ("kestro-before-restore-2026-03-14-093012.db"). The file names are a contract: rotation
// deletes only daily files it recognises by name, so nothing the user put there is touched.
//
// Rotation keeps the newest 7 daily files, and of the older ones the newest file of each of
// the 4 most recent weeks (weeks begin on Monday); it deletes the rest. The date is always an
// input, so rotation runs the same over a simulated calendar as over the real one.
// Files only; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/clock/clock.h"
#include "core/store/store.h"

namespace kestro {

inline constexpr int kDailyBackupsKept = 7;
inline constexpr int kWeeklyBackupsKept = 4;

// `data_dir`/backups
std::filesystem::path backups_dir(const std::filesystem::path& data_dir);
// Creates the backups folder when missing, readable by its owner only (the copies hold
// everything the user wrote). Fails with the reason.
StoreResult<std::filesystem::path> ensure_backups_dir(const std::filesystem::path& data_dir);
// The daily backup file's name for `date` ("YYYY-MM-DD").
std::string daily_backup_name(const std::string& date);
// Where the copy taken before a restore at local `date`, `minute_of_day` and `second` goes:
// a name no file in the backups folder has yet (a second restore within the same second
// gets "-2", and so on), so no earlier copy is ever overwritten.
std::filesystem::path before_restore_path(const std::filesystem::path& data_dir,
                                          const std::string& date, int minute_of_day, int second);

struct BackupFile {
  std::filesystem::path path;
  std::string date;    // "YYYY-MM-DD"
  bool daily = false;  // false: a copy taken before a restore
  std::uintmax_t size = 0;
};

// The backups in `data_dir`'s backups folder, newest date first (then daily before the
// copies of the same date); files of other names are not listed. A missing folder lists none.
std::vector<BackupFile> list_backups(const std::filesystem::path& data_dir);

// The dates among `daily_dates` that rotation deletes. Pure.
std::vector<std::string> dates_to_rotate_out(std::vector<std::string> daily_dates);

// The day's backup: when `today` has none yet, copies the store's file into the backups
// folder (created when missing) through a connection of its own, then rotates. Success with
// nothing written when today's file exists already. A failed copy leaves no file for today;
// a file that cannot be deleted is reported after the rest were handled.
StoreResult<void> write_daily_backup(const std::filesystem::path& data_dir,
                                     const std::string& today);

}  // namespace kestro
