// backups and restore FILE: the backups kept in the data directory, and putting one back.
#include <cstdio>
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

int run_restore_file(Program& program, const Options& options) {
  const std::filesystem::path source(options.file);
  const std::filesystem::path live = program.data_dir / "kestro.db";
  std::error_code ec;
  if (std::filesystem::equivalent(source, live, ec)) {
    return program.fail(program.text(
        "error.restore.bad", {{"file", options.file}, {"reason", "it is the data file itself"}}));
  }
  if (auto checked = check_store_file(source); !checked) {
    return program.fail(program.text("error.restore.bad",
                                     {{"file", options.file}, {"reason", checked.error().text()}}));
  }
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
  const int second = static_cast<int>((now.now / 1000) % 60);
  const std::filesystem::path copy =
      before_restore_path(program.data_dir, now.today, now.minute_of_day, second);
  auto restored = program.runtime->state.with_store([&](Store& store) -> StoreResult<void> {
    KESTRO_TRY(backup_store(store, copy));
    return restore_store(store, source);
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
