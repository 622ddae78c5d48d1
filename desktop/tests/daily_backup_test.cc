// The desktop program's daily backup on the background worker's minute pass: written once a
// day while the program runs, never blocking the minute work, a failure tried again only the
// next day.
#include <fstream>

#include "core/store/daily_backups.h"
#include "desktop/tests/worker_fixture.h"

namespace kestro {
namespace {

using testing::clock_at;
using testing::WorkerTest;

class DailyBackupTest : public WorkerTest {
 protected:
  bool backed_up(const std::string& date) {
    return std::filesystem::exists(backups_dir(dir_.path()) / daily_backup_name(date));
  }
};

TEST_F(DailyBackupTest, TheMinuteWorkBacksUpOnceADayOnlyWhenAskedTo) {
  run_minute();
  EXPECT_FALSE(std::filesystem::exists(backups_dir(dir_.path()))) << "off unless the program asks";

  worker_->keep_daily_backups(dir_.path());
  run_minute();
  EXPECT_TRUE(backed_up("2026-03-10"));
  set_clock(clock_at("2026-03-11", 0));
  run_minute();
  EXPECT_TRUE(backed_up("2026-03-11"));
  EXPECT_EQ(list_backups(dir_.path()).size(), 2u);
}

TEST_F(DailyBackupTest, AFailedBackupIsTriedAgainTheNextDay) {
  worker_->keep_daily_backups(dir_.path());
  std::ofstream(backups_dir(dir_.path())) << "a file where the folder goes";
  run_minute();
  EXPECT_FALSE(backed_up("2026-03-10"));

  std::filesystem::remove(backups_dir(dir_.path()));
  set_clock(clock_at("2026-03-10", 700));
  run_minute();
  EXPECT_FALSE(backed_up("2026-03-10")) << "not again the same day";
  set_clock(clock_at("2026-03-11", 5));
  run_minute();
  EXPECT_TRUE(backed_up("2026-03-11"));
}

}  // namespace
}  // namespace kestro
