/*
 * Backs up at most once per day string: tried_ is set before writing, so a failure is only logged
 * and retried when today changes.
 */
#include "desktop/background/daily_backup.h"

#include <cstdio>

#include "core/store/daily_backups.h"

namespace kestro {

void DailyBackup::run(const std::string& today) {
  if (tried_ == today) return;
  tried_ = today;
  if (auto written = write_daily_backup(data_dir_, today); !written) {
    std::fprintf(stderr, "kestro: the daily backup failed (tried again tomorrow): %s\n",
                 written.error().text().c_str());
  }
}

}  // namespace kestro
