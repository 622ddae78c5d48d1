// backups and restore FILE: the backups kept in the data directory, and putting one back.
#include <cstdio>
#include <optional>
#include <system_error>

#include "cli/forwarding.h"
#include "cli/program.h"
#include "cli/terminal_text.h"
#include "core/clock/clock.h"
#include "core/store/backup.h"
#include "core/store/daily_backups.h"
#include "core/store/export.h"
#include "desktop/state/events.h"

namespace kestro::cli {
namespace {

std::string size_text(std::uintmax_t bytes) {
  constexpr std::uintmax_t kKilo = 1024;
  if (bytes < kKilo) return std::to_string(bytes) + " B";
  if (bytes < 10 * kKilo * kKilo) return std::to_string((bytes + kKilo - 1) / kKilo) + " KB";
  return std::to_string((bytes + kKilo * kKilo / 2) / (kKilo * kKilo)) + " MB";
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace

int run_backups(Program& program) {
  const std::vector<BackupFile> files = list_backups(program.data_dir);
  if (files.empty()) {
    program.out +=
        visible(program.text("backups.none", {{"dir", backups_dir(program.data_dir).string()}})) +
        "\n";
    return kExitOk;
  }
  for (const BackupFile& file : files) {
    std::string line =
        file.date + "  " + padded(size_text(file.size), 7) + "  " + visible(file.path.string());
    if (!file.daily) line += "  (" + program.text("backups.beforeRestore") + ")";
    program.out += line + "\n";
  }
  return kExitOk;
}

namespace {

// The checks every restore makes before it touches anything; the failure's status, else none.
std::optional<int> refuse_source(Program& program, const Options& options) {
  const std::filesystem::path source(options.file);
  std::error_code ec;
  if (std::filesystem::equivalent(source, program.data_dir / kDataFileName, ec)) {
    return program.fail(program.text(
        "error.restore.bad", {{"file", options.file}, {"reason", "it is the data file itself"}}));
  }
  if (auto checked = check_store_file(source); !checked) {
    return program.fail(program.text("error.restore.bad",
                                     {{"file", options.file}, {"reason", checked.error().text()}}));
  }
  return std::nullopt;
}

std::filesystem::path copy_path(const Program& program, const LocalNow& now) {
  const int second = static_cast<int>((now.now / 1000) % 60);
  return before_restore_path(program.data_dir, now.today, now.minute_of_day, second);
}

std::filesystem::path with_suffix(std::filesystem::path path, const char* suffix) {
  path += suffix;
  return path;
}

}  // namespace

int run_restore_over_unreadable(Program& program, const Options& options,
                                const StoreError& open_error) {
  if (auto refused = refuse_source(program, options)) return *refused;
  const DesktopAway away = keep_desktop_away(program.data_dir);
  if (away.running) return program.fail(program.text("error.restore.running"));
  // Only a file that is there and is no store this program can use is set aside; any other
  // reason the store did not open (a lock held too long, a folder that cannot be made) is
  // reported as it is, and nothing moves.
  const std::filesystem::path live = program.data_dir / kDataFileName;
  std::error_code ec;
  const auto checked = check_store_file(live);
  const bool unusable = std::filesystem::is_regular_file(live, ec) && !checked &&
                        checked.error().kind() != StoreError::Kind::NotFound &&
                        checked.error().text().find("locked") == std::string::npos;
  if (!unusable) return program.fail(open_error.text());
  if (!options.force) {
    return program.fail(program.text("error.restore.unreadable", {{"reason", open_error.text()}}));
  }

  if (auto folder = ensure_backups_dir(program.data_dir); !folder) {
    return program.fail(program.text("error.restore.failed", {{"reason", folder.error().text()}}));
  }
  // Kept whole, its log beside it under the same name, for whatever can still be read from
  // it; the index of the log is only a cache and goes.
  const std::filesystem::path copy = copy_path(program, now_local());
  std::filesystem::rename(live, copy, ec);
  if (ec) return program.fail(program.text("error.restore.failed", {{"reason", ec.message()}}));
  const std::filesystem::path log = with_suffix(live, "-wal");
  if (std::filesystem::file_size(log, ec) > 0 && !ec) {
    std::filesystem::rename(log, with_suffix(copy, "-wal"), ec);
  }
  std::filesystem::remove(log, ec);
  std::filesystem::remove(with_suffix(live, "-shm"), ec);
  // A log left there would be read into the backup put in the file's place.
  if (std::filesystem::exists(log, ec) || ec) {
    return program.fail(program.text("error.restore.failed",
                                     {{"reason", "cannot move " + log.string() + " aside"}}));
  }
  if (auto written = backup_file(options.file, live); !written) {
    return program.fail(program.text("error.restore.failed", {{"reason", written.error().text()}}));
  }
  if (auto reopened = open_store(program.data_dir); !reopened) {
    return program.fail(reopened.error().text());
  }
  program.out +=
      visible(program.text("done.restore", {{"file", options.file}, {"copy", copy.string()}})) +
      "\n";
  return kExitOk;
}

int run_restore_file(Program& program, const Options& options) {
  if (auto refused = refuse_source(program, options)) return *refused;
  // Held until the end: the desktop program cannot start on half-restored data.
  const DesktopAway away = keep_desktop_away(program.data_dir);
  if (away.running) return program.fail(program.text("error.restore.running"));

  const LocalNow now = now_local();
  auto holds = program.runtime->state.with_store([](Store& store) { return has_records(store); });
  if (!holds)
    return program.fail(program.text("error.restore.failed", {{"reason", holds.error().text()}}));
  if (*holds && !options.force) {
    return program.fail(
        program.text("error.restore.hasData", {{"dir", program.data_dir.string()}}));
  }

  if (auto folder = ensure_backups_dir(program.data_dir); !folder) {
    return program.fail(program.text("error.restore.failed", {{"reason", folder.error().text()}}));
  }
  const std::filesystem::path copy = copy_path(program, now);
  auto restored = program.runtime->state.with_store([&](Store& store) {
    return restore_store(store, std::filesystem::path(options.file), copy);
  });
  if (!restored) {
    return program.fail(
        program.text("error.restore.failed", {{"reason", restored.error().text()}}));
  }
  // Opening again brings a backup of an older schema up to date and switches the file back
  // to the write-ahead log.
  if (auto reopened = open_store(program.data_dir); !reopened) {
    return program.fail(reopened.error().text());
  }
  program.events.emplace_back(kEventDataChanged);
  program.events.emplace_back(kEventSettingsChanged);
  program.out +=
      visible(program.text("done.restore", {{"file", options.file}, {"copy", copy.string()}})) +
      "\n";
  return kExitOk;
}

}  // namespace kestro::cli
