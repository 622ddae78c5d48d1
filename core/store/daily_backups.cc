/*
 * Keeps the dated backup files in the data folder's backups folder: it builds and recognises their
 * names, lists them, writes the day's copy and deletes the daily copies that rotation no longer
 * keeps. parse_name is the one test of which names count, and listing, rotation and the part-file
 * sweep all go through it, so a file of any other name is never listed or deleted.
 * write_daily_backup runs the steps in order: create the folder, copy only when today's file is
 * missing, list, sweep old part files, then delete the rotated-out dates one by one.
 */
#include "core/store/daily_backups.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <system_error>

#include "core/store/backup.h"

namespace kestro {
namespace {

constexpr std::string_view kDailyPrefix = "kestro-";
constexpr std::string_view kBeforeRestorePrefix = "kestro-before-restore-";
constexpr std::string_view kSuffix = ".db";

// The date of a backup file's name, and whether it is a daily one; none for other names.
std::optional<std::pair<std::string, bool>> parse_name(const std::string& name) {
  if (!name.ends_with(kSuffix)) return std::nullopt;
  const std::string stem = name.substr(0, name.size() - kSuffix.size());
  // Tested before the daily prefix, which it begins with; otherwise a before-restore name would be
  // taken for a daily one and rejected for its date's length.
  if (stem.starts_with(kBeforeRestorePrefix)) {
    // date, "-", HHMMSS, and "-N" when several fell in one second
    const std::string rest = stem.substr(kBeforeRestorePrefix.size());
    const auto all_digits = [](std::string_view text) {
      return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::string_view view(rest);
    // With "2026-03-14-093012" as rest (17 characters), the date fills positions 0 to 9, the dash
    // is at 10 and the six time digits at 11 to 16. A copy numbered within the same second adds
    // "-2" and so on from position 17.
    const bool time_ok = rest.size() >= 17 && rest[10] == '-' && all_digits(view.substr(11, 6));
    const bool tail_ok =
        rest.size() == 17 || (rest.size() > 18 && rest[17] == '-' && all_digits(view.substr(18)));
    const std::string date = rest.substr(0, 10);
    if (!time_ok || !tail_ok || !parse_date(date)) return std::nullopt;
    return std::pair(date, false);
  }
  if (!stem.starts_with(kDailyPrefix)) return std::nullopt;
  const std::string date = stem.substr(kDailyPrefix.size());
  // The date must be exactly the text format_date gives for the day it parses to, so only a name
  // this code could have written counts as daily, and only such names are ever deleted.
  if (date.size() != 10 || !parse_date(date) || format_date(*parse_date(date)) != date) {
    return std::nullopt;
  }
  return std::pair(date, true);
}

// A copy cut off before it was finished (the program killed mid-way) leaves its part file
// behind: `name`.part-PID, `name` one of our backups. One that old is no copy in progress.
constexpr auto kStalePartAge = std::chrono::hours(1);

// For "kestro-2026-03-14.db.part-4121" the tail after ".part-" is all digits and the part before
// it parses as a backup name, so it counts; a bare ".part-" with no digits does not.
bool is_our_part_file(const std::string& name) {
  const auto at = name.rfind(".part-");
  if (at == std::string::npos) return false;
  const std::string_view pid = std::string_view(name).substr(at + 6);
  const bool digits = !pid.empty() && pid.find_first_not_of("0123456789") == std::string_view::npos;
  return digits && parse_name(name.substr(0, at)).has_value();
}

// Errors are swallowed: a folder that cannot be read, or a file that cannot be dated or removed,
// is left as it is. Files an hour old or younger are kept, since a copy may still be writing them.
void remove_stale_parts(const std::filesystem::path& folder) {
  const auto now = std::filesystem::file_time_type::clock::now();
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code file_ec;
    if (!it->is_regular_file(file_ec) || !is_our_part_file(it->path().filename().string())) {
      continue;
    }
    const auto written = it->last_write_time(file_ec);
    if (!file_ec && now - written > kStalePartAge) std::filesystem::remove(it->path(), file_ec);
  }
}

// Keeps only the last two decimal digits: 9 gives "09" and 14 gives "14".
std::string two_digits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// Weeks begin on Monday; day 0 (1970-01-01) was a Thursday.
DayNumber week_of(DayNumber day) {
  // Days of one week give the same number; rotation only compares these numbers for equality.
  return (day - weekday_index(day)) / 7;
}

}  // namespace

std::filesystem::path backups_dir(const std::filesystem::path& data_dir) {
  return data_dir / "backups";
}

StoreResult<std::filesystem::path> ensure_backups_dir(const std::filesystem::path& data_dir) {
  const std::filesystem::path folder = backups_dir(data_dir);
  std::error_code ec;
  // Permissions are set only when the folder is created here, and an existing folder keeps its
  // own. create_directories returns false with no error when the folder is already there.
  if (std::filesystem::create_directories(folder, ec)) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
  }
  if (ec) {
    return unexpected(
        StoreError::database("cannot create " + folder.string() + ": " + ec.message()));
  }
  return folder;
}

std::string daily_backup_name(const std::string& date) {
  return std::string(kDailyPrefix) + date + std::string(kSuffix);
}

std::filesystem::path before_restore_path(const std::filesystem::path& data_dir,
                                          const std::string& date, int minute_of_day, int second) {
  const std::string stem = std::string(kBeforeRestorePrefix) + date + "-" +
                           two_digits(minute_of_day / 60) + two_digits(minute_of_day % 60) +
                           two_digits(second);
  std::filesystem::path path = backups_dir(data_dir) / (stem + std::string(kSuffix));
  std::error_code ec;
  // Tries "-2", "-3" and so on until a name is free. If exists itself fails, the loop stops at the
  // name being tried.
  for (int n = 2; std::filesystem::exists(path, ec); ++n) {
    path = backups_dir(data_dir) / (stem + "-" + std::to_string(n) + std::string(kSuffix));
  }
  return path;
}

std::vector<BackupFile> list_backups(const std::filesystem::path& data_dir) {
  std::vector<BackupFile> files;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(backups_dir(data_dir), ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const auto parsed = parse_name(it->path().filename().string());
    if (!parsed) continue;
    std::error_code size_ec;
    const std::uintmax_t size = it->file_size(size_ec);
    // A size that could not be read is listed as 0.
    files.push_back(BackupFile{it->path(), parsed->first, parsed->second, size_ec ? 0 : size});
  }
  // HHMMSS has a fixed width, so comparing stems puts the later time first within a date; the
  // daily file of that date comes before all of them.
  std::sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) {
    if (a.date != b.date) return a.date > b.date;
    if (a.daily != b.daily) return a.daily;
    // Copies of one date by time, then by the number a second copy in one second gets.
    return a.path.stem().string() > b.path.stem().string();
  });
  return files;
}

std::vector<std::string> dates_to_rotate_out(std::vector<std::string> daily_dates) {
  std::sort(daily_dates.begin(), daily_dates.end(), std::greater<>());
  // Duplicates are dropped so that one date takes only one of the seven places.
  daily_dates.erase(std::unique(daily_dates.begin(), daily_dates.end()), daily_dates.end());
  std::vector<std::string> out;
  std::vector<DayNumber> weeks_kept;
  for (std::size_t i = 0; i < daily_dates.size(); ++i) {
    // With ten dates, newest first: places 0 to 6 are kept. Place 7 is kept and its week recorded.
    // Place 8 goes out if it falls in that same week, and is kept otherwise, until four weeks are
    // recorded. Weeks that have a file among the newest seven are not counted.
    if (i < static_cast<std::size_t>(kDailyBackupsKept)) continue;
    const auto day = parse_date(daily_dates[i]);
    // A date that does not parse is never kept past the seventh place.
    const DayNumber week = day ? week_of(*day) : 0;
    // Newest first, so the first file seen of a week is the one that stands for it.
    const bool week_new = std::find(weeks_kept.begin(), weeks_kept.end(), week) == weeks_kept.end();
    if (day && week_new && weeks_kept.size() < static_cast<std::size_t>(kWeeklyBackupsKept)) {
      weeks_kept.push_back(week);
      continue;
    }
    out.push_back(daily_dates[i]);
  }
  return out;
}

StoreResult<void> write_daily_backup(const std::filesystem::path& data_dir,
                                     const std::string& today) {
  KESTRO_ASSIGN_OR_RETURN(const std::filesystem::path folder, ensure_backups_dir(data_dir));
  std::error_code ec;
  const std::filesystem::path target = folder / daily_backup_name(today);
  // An existing file for today is not copied again, but rotation still runs. A failed copy returns
  // before rotation.
  if (!std::filesystem::exists(target, ec)) {
    KESTRO_TRY(backup_file(data_dir / "kestro.db", target));
  }
  std::vector<std::string> dates;
  for (const BackupFile& file : list_backups(data_dir)) {
    if (file.daily) dates.push_back(file.date);
  }
  // Part files end in ".part-PID" rather than ".db", so list_backups above never sees them.
  remove_stale_parts(folder);
  std::string failed;
  for (const std::string& date : dates_to_rotate_out(std::move(dates))) {
    const std::filesystem::path old = folder / daily_backup_name(date);
    // remove returns false with no error for a file already gone. Only real failures are gathered,
    // and the loop goes on so every other date is still tried.
    if (!std::filesystem::remove(old, ec) && ec) {
      failed += (failed.empty() ? "" : "; ") + old.string() + ": " + ec.message();
    }
  }
  if (!failed.empty()) return unexpected(StoreError::database("cannot delete " + failed));
  return {};
}

}  // namespace kestro
