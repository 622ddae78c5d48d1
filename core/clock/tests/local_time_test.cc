#include <time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/clock/clock.h"

namespace kestro {
namespace {

// Runs the body with the process's time-zone rules set to `zone`, restoring them after.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old != nullptr) saved_ = old;
    had_ = old != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

EpochMs utc(const char* date, int hour, int minute) {
  return *parse_date(date) * kMsPerDay + (hour * 60 + minute) * kMsPerMinute;
}

TEST(LocalNow, ReadsDateMinuteAndNextMidnightAcrossZonesAndTransitions) {
  struct Case {
    const char* zone;
    EpochMs now;
    const char* today;
    int minute;
    EpochMs next_day_start;
  } cases[] = {
      // An ordinary day: the next local midnight.
      {"Europe/Zagreb", utc("2025-03-10", 10, 0), "2025-03-10", 660, utc("2025-03-10", 23, 0)},
      // Spring forward at 02:00 leaves midnight alone.
      {"Europe/Zagreb", utc("2025-03-29", 12, 0), "2025-03-29", 780, utc("2025-03-29", 23, 0)},
      // Havana: clocks jump from 00:00 to 01:00, so the next day starts at 01:00 local.
      {"America/Havana", utc("2025-03-08", 12, 0), "2025-03-08", 420, utc("2025-03-09", 5, 0)},
      // Havana in autumn: 01:00 -> 00:00, midnight occurs twice; the earlier instant counts.
      {"America/Havana", utc("2025-11-01", 12, 0), "2025-11-01", 480, utc("2025-11-02", 4, 0)},
      // Santiago: 24:00 -> 01:00 in September.
      {"America/Santiago", utc("2025-09-06", 15, 0), "2025-09-06", 660, utc("2025-09-07", 4, 0)},
      // Apia skipped 2011-12-30 entirely: no local time of that day exists, so now + 24 h.
      {"Pacific/Apia", utc("2011-12-29", 20, 0), "2011-12-29", 600,
       utc("2011-12-29", 20, 0) + kMsPerDay},
      // Before 1970 the millisecond count is negative; the date must still floor correctly.
      {"UTC", -1, "1969-12-31", 1439, 0},
  };
  for (const auto& c : cases) {
    ZoneScope zone(c.zone);
    LocalNow reading = local_now_at(c.now, "zone");
    EXPECT_EQ(reading.today, c.today) << c.zone;
    EXPECT_EQ(reading.minute_of_day, c.minute) << c.zone;
    EXPECT_EQ(reading.next_day_start, c.next_day_start) << c.zone << " " << c.today;
    EXPECT_EQ(reading.now, c.now);
  }
}

TEST(LocalNow, TimeZoneNameIsRecordedOnlyWhenItNamesTheZoneInUse) {
  struct Case {
    const char* tz;
    const char* expected;
  } cases[] = {
      {":Europe/Zagreb", "Europe/Zagreb"},
      {"America/Havana", "America/Havana"},
      {":/usr/share/zoneinfo/Europe/Zagreb", "Europe/Zagreb"},
      {"/usr/share/zoneinfo/America/Havana", "America/Havana"},
      {"right/Europe/Zagreb", "Europe/Zagreb"},
      {"posix/Europe/Zagreb", "Europe/Zagreb"},
      // Rules written out, or words that name no zone: whatever /etc says is not in use.
      {"CET-1CEST,M3.5.0,M10.5.0/3", "Etc/Unknown"},
      {"CET-1CEST", "Etc/Unknown"},

      {":", "Etc/Unknown"},
      // Files below the zone folder that hold no rules.
      {"zone.tab", "Etc/Unknown"},
      {"/etc/passwd", "Etc/Unknown"},
      {"../../../etc/localtime", "Etc/Unknown"},
  };
  for (const Case& c : cases) {
    ZoneScope zone(c.tz);
    EXPECT_EQ(system_time_zone_name(), c.expected) << c.tz;
  }
  ZoneScope zone(":Europe/Zagreb");
  EXPECT_EQ(now_local().time_zone, "Europe/Zagreb");
}

// Debian's zoneinfo/localtime stands for /etc/localtime: the name is the zone that file is.
TEST(LocalNow, TzLocaltimeNamesTheSystemZone) {
  std::error_code ec;
  const auto system = std::filesystem::canonical("/etc/localtime", ec);
  const std::string path = ec ? "" : system.string();
  const auto at = path.rfind("zoneinfo/");
  const bool linked = std::filesystem::is_symlink("/usr/share/zoneinfo/localtime", ec);
  const std::string expected = !linked || at == std::string::npos
                                   ? "Etc/Unknown"
                                   : path.substr(at + std::string("zoneinfo/").size());
  ZoneScope zone("localtime");
  EXPECT_EQ(system_time_zone_name(), expected);
  EXPECT_NE(system_time_zone_name(), "localtime");
}

// A zone that counts leap seconds puts local midnight some seconds away from the whole-minute
// offset; "not today" must still end at the real local midnight, not a day later.
TEST(LocalNow, NextDayStartsAtLocalMidnightInZonesWithLeapSeconds) {
  for (const char* name : {"right/Europe/Zagreb", "Europe/Zagreb"}) {
    ZoneScope zone(name);
    for (EpochMs now : {utc("2025-03-10", 10, 0), utc("2016-12-31", 12, 0)}) {
      const LocalNow reading = local_now_at(now, "zone");
      EXPECT_LT(reading.next_day_start - now, kMsPerDay) << name << " " << reading.today;
      const time_t start = static_cast<time_t>(reading.next_day_start / 1000);
      struct tm local {};
      localtime_r(&start, &local);
      EXPECT_EQ(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 0)
          << name << " " << reading.today;
      char date[16];
      std::strftime(date, sizeof date, "%Y-%m-%d", &local);
      EXPECT_EQ(parse_date(date), *parse_date(reading.today) + 1) << name;
    }
  }
}

}  // namespace
}  // namespace kestro
