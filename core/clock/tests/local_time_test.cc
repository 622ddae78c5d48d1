#include <time.h>

#include <cstdlib>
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

TEST(LocalNow, TimeZoneNameComesFromTzWhenItNamesAZone) {
  {
    ZoneScope zone(":Europe/Zagreb");
    EXPECT_EQ(system_time_zone_name(), "Europe/Zagreb");
    EXPECT_EQ(now_local().time_zone, "Europe/Zagreb");
  }
  {
    ZoneScope zone("America/Havana");
    EXPECT_EQ(system_time_zone_name(), "America/Havana");
  }
  {
    // A POSIX rule is not a zone name: the system's own configuration answers instead.
    ZoneScope zone("CET-1CEST");
    EXPECT_NE(system_time_zone_name(), "CET-1CEST");
    EXPECT_FALSE(system_time_zone_name().empty());
  }
}

}  // namespace
}  // namespace kestro
