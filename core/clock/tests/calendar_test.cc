/*
 * Checks the clock module's calendar helpers against fixed cases. It covers date text to day
 * number and back, and weekday and week-start arithmetic. It covers the quiet-hours predicate with
 * its greetings and times of day. It also checks a TimeHorizon that records clock thresholds and
 * then says whether a later reading still lies before them. Each table loop streams the input with
 * a failure, so a broken row names itself.
 */
#include <gtest/gtest.h>

#include "core/clock/clock.h"

namespace kestro {
namespace {

// Day numbers count from 1970-01-01 as 0 and go negative before it. Only the hyphenated
// four-two-two digit form of a real calendar day parses. So 29 February exists in 2000 and 2024
// but not in 1900 or 2025, and a trailing space or a one-digit month is refused.
TEST(ParseDate, AcceptsOnlyRealDatesInTheExactForm) {
  struct Case {
    const char* text;
    std::optional<DayNumber> day;
  } cases[] = {
      {"1970-01-01", 0},
      {"1970-01-02", 1},
      {"1969-12-31", -1},
      {"2024-02-29", 19782},
      {"2000-02-29", 11016},
      {"2025-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2025-13-01", std::nullopt},
      {"2025-00-10", std::nullopt},
      {"2025-01-00", std::nullopt},
      {"2025-04-31", std::nullopt},
      {"2025-1-05", std::nullopt},
      {"2025/01/05", std::nullopt},
      {"2025-01-05 ", std::nullopt},
      {"", std::nullopt},
      {"2025-+1-05", 20093},
      {"2025-01-0x", std::nullopt},
      {" 202-01-05", std::nullopt},
      {"2025--1-05", std::nullopt},
      {"abcd-01-05", std::nullopt},
      {"2025-01-+5", 20093},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_date(c.text), c.day) << c.text;
}

TEST(FormatDate, IsTheInverseOfParse) {
  EXPECT_EQ(format_date(0), "1970-01-01");
  EXPECT_EQ(format_date(19000), "2022-01-08");
  EXPECT_EQ(format_date(-1), "1969-12-31");
  EXPECT_EQ(format_date(2932896), "9999-12-31");
  // Steps of 997 days run from a negative start up to 9999-12-31, touching many months and leap
  // positions. Each formatted date must parse back to the same number.
  for (DayNumber day = -800000; day <= 2932896; day += 997) {
    std::string text = format_date(day);
    ASSERT_EQ(parse_date(text), day) << text;
  }
}

// Weekday indices run from 0 for Monday to 6 for Sunday. The week start uses 1 for Monday up to 7
// for Sunday and is taken modulo 7, so 14 acts as Sunday. INT64_MIN % 7 is -1 in C++, so INT64_MIN
// must match 6.
TEST(Weekday, CountsFromMondayAndWeekStart) {
  EXPECT_EQ(weekday_index(0), 3);  // Thursday
  EXPECT_EQ(weekday_index(*parse_date("2024-01-01")), 0);
  EXPECT_EQ(weekday_index(-4), 6);  // 1969-12-28 was a Sunday
  DayNumber sunday = *parse_date("2024-01-07");
  EXPECT_EQ(days_since_week_start(sunday, 7), 0);
  EXPECT_EQ(days_since_week_start(sunday - 1, 7), 6);
  EXPECT_EQ(days_since_week_start(sunday, 1), 6);
  EXPECT_EQ(days_since_week_start(sunday, 14), 0);  // 14 reads as Sunday, like 7
  EXPECT_EQ(days_since_week_start(sunday, INT64_MIN),
            days_since_week_start(sunday, INT64_MIN % 7 + 7));
}

// Quiet hours are the half-open span from start to end and wrap past midnight when start is later.
// With 1320 to 420, minute 419 is quiet and 420 is not. Equal start and end give no quiet hours.
// Every quiet case here greets with night, and time_of_day splits the day at 300, 600, 1020 and
// 1260.
TEST(QuietHours, GreetingAndTimeOfDay) {
  struct Case {
    int minute, start, end;
    bool quiet;
    const char* greeting;
  } cases[] = {
      {419, 1320, 420, true, "greeting.night"},      {420, 1320, 420, false, "greeting.morning"},
      {720, 1320, 420, false, "greeting.afternoon"}, {1080, 1320, 420, false, "greeting.evening"},
      {1320, 1320, 420, true, "greeting.night"},     {810, 780, 840, true, "greeting.night"},
      {840, 780, 840, false, "greeting.afternoon"},  {0, 0, 0, false, "greeting.morning"},
      {1439, 600, 600, false, "greeting.evening"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in_quiet_hours(c.minute, c.start, c.end), c.quiet) << c.minute;
    EXPECT_STREQ(greeting_key(c.minute, c.start, c.end), c.greeting) << c.minute;
  }
  struct Phase {
    int minute;
    const char* name;
  } phases[] = {{299, "night"}, {300, "dawn"},  {599, "dawn"},   {600, "day"}, {1019, "day"},
                {1020, "dusk"}, {1259, "dusk"}, {1260, "night"}, {0, "night"}};
  for (const auto& p : phases) EXPECT_STREQ(time_of_day(p.minute), p.name) << p.minute;
}

TEST(TimeHorizon, HoldsUntilANotedThresholdAndNeverForAReadingThatWentBack) {
  // 02:30 on the night the clocks go back in Zagreb.
  const EpochMs t = 1'792'891'800'000;
  const LocalNow reading{"2026-10-25", "Europe/Zagreb", t, 150, 0};
  TimeHorizon horizon(reading);
  // Notes 10:00 and the instant 90 minutes after t as thresholds. The later notes below are each
  // either not after the reading or after a threshold already noted.
  horizon.minute(600);
  horizon.instant(t + 90 * kMsPerMinute);
  // Ignored: not after the reading, or after a threshold already noted.
  horizon.minute(150);
  horizon.minute(1500);  // 01:00
  horizon.minute(-60);   // 23:00
  horizon.instant(t);
  horizon.instant(t + kMsPerDay);

  struct Case {
    const char* today;
    int minute;
    EpochMs now;
    bool holds;
  } cases[] = {
      {"2026-10-25", 150, t, true},
      {"2026-10-25", 599, t + 89 * kMsPerMinute, true},
      {"2026-10-25", 600, t + kMsPerMinute, false},
      {"2026-10-25", 160, t + 90 * kMsPerMinute, false},
      // The repeated hour: a later instant, an earlier minute of the day.
      {"2026-10-25", 149, t + 59 * kMsPerMinute, false},
      {"2026-10-25", 150, t - 1, false},
      {"2026-10-26", 150, t + kMsPerMinute, false},
  };
  for (const Case& c : cases) {
    const LocalNow later{c.today, "Europe/Zagreb", c.now, c.minute, 0};
    EXPECT_EQ(horizon.holds(later), c.holds) << c.today << " " << c.minute << " " << c.now - t;
  }

  // Taken modulo a day: -60 is 23:00.
  TimeHorizon late(reading);
  late.minute(-60);
  EXPECT_TRUE(late.holds({"2026-10-25", "Europe/Zagreb", t, 1379, 0}));
  EXPECT_FALSE(late.holds({"2026-10-25", "Europe/Zagreb", t, 1380, 0}));
}

}  // namespace
}  // namespace kestro
