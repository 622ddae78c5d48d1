// Proleptic Gregorian day-number arithmetic (after Howard Hinnant's civil-date algorithms)
// and the small time-of-day functions.
#include <cstdio>
#include <limits>

#include "core/clock/clock.h"

namespace kestro {
namespace {

// Where the background art's day, dusk and night begin (its dawn begins with the morning).
constexpr int kDayArtStartMinute = 600;     // 10:00
constexpr int kDuskArtStartMinute = 1020;   // 17:00
constexpr int kNightArtStartMinute = 1260;  // 21:00

}  // namespace

DayNumber civil_day(std::int64_t y, unsigned m, unsigned d) {
  // Counts the year from March so that the leap day falls last. For 2000-03-01: y 2000, era 5, yoe
  // 0, doy 0, so the result is 730485 − 719468 = 11017.
  y -= m <= 2;
  // Floor division for negative years keeps yoe within 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // (153 * mp + 2) / 5 gives the days before each month counted from March: 0, 31, 61, and so on.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The offset makes 1970-01-01 day 0: era 4, yoe 369 and doy 306 give doe 135080, and 584388 +
  // 135080 = 719468.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilDate civil_date(DayNumber z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days so that yoe stays within 0..399; doe / 146096 covers the era's last
  // day, which is a leap day.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // mp 10 and 11 are January and February, which belong to the next year, hence + (m <= 2).
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

namespace {

bool is_leap(std::int64_t y) {
  // Also right for negative years, since % gives 0 for any multiple, whatever its sign.
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Reads a field the way ordinary signed integer parsing does: an optional "+" or "-", then
// one or more ASCII digits and nothing else.
std::optional<std::int64_t> parse_field(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // There is no overflow guard; parse_date passes at most four characters.
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t n) {
  // Always within [0, n) for positive n: floor_mod(-1, 7) is 6.
  return ((a % n) + n) % n;
}

}  // namespace

unsigned month_length(std::int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month indexes kDays unchecked, so it must be 1..12.
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

std::optional<DayNumber> parse_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Since parse_field takes a sign, a year of "-001" or a month of "+1" passes here.
  auto year = parse_field(text.substr(0, 4));
  auto month = parse_field(text.substr(5, 2));
  auto day = parse_field(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  if (*month < 1 || *month > 12) return std::nullopt;
  // Checked against the real month length: 2025-02-29 fails, 2024-02-29 passes.
  if (*day < 1 || *day > month_length(*year, static_cast<unsigned>(*month))) return std::nullopt;
  return civil_day(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
}

std::string format_date(DayNumber day) {
  CivilDate c = civil_date(day);
  char buffer[32];
  // %04lld pads to four characters but lets longer years through; year -1 prints as "-001".
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month,
                c.day);
  return buffer;
}

int weekday_index(DayNumber day) {
  // Day 0, 1970-01-01, was a Thursday, which is index 3.
  return static_cast<int>(floor_mod(day + 3, 7));
}

// The + 1 makes Monday 1, to match week_starts_on. For a Sunday in a week that starts on Monday,
// (6 + 1 − 1) mod 7 gives 6.
int days_since_week_start(DayNumber day, std::int64_t week_starts_on) {
  // Reduced first: a stored week start is not range-checked and must not overflow.
  return static_cast<int>(floor_mod(weekday_index(day) + 1 - floor_mod(week_starts_on, 7), 7));
}

bool in_quiet_hours(std::int64_t minute, std::int64_t quiet_start, std::int64_t quiet_end) {
  if (quiet_start == quiet_end) return false;
  if (quiet_start < quiet_end) return quiet_start <= minute && minute < quiet_end;
  // Wrapped window: with 1320 and 420, both 23:00 and 03:00 are quiet, but 12:00 is not.
  return minute >= quiet_start || minute < quiet_end;
}

const char* greeting_key(std::int64_t minute, std::int64_t quiet_start, std::int64_t quiet_end) {
  // The quiet hours win over the clock-based greetings.
  if (in_quiet_hours(minute, quiet_start, quiet_end)) return "greeting.night";
  if (minute < kAfternoonStartMinute) return "greeting.morning";
  if (minute < kEveningStartMinute) return "greeting.afternoon";
  return "greeting.evening";
}

const char* time_of_day(std::int64_t minute) {
  if (minute >= kDawnStartMinute && minute < kDayArtStartMinute) return "dawn";
  if (minute >= kDayArtStartMinute && minute < kDuskArtStartMinute) return "day";
  if (minute >= kDuskArtStartMinute && minute < kNightArtStartMinute) return "dusk";
  // Minutes before dawn fall through to night, as do minutes from 21:00.
  return "night";
}

// The open ends start at a whole day and at the largest instant, so the answer holds until a
// threshold is noted.
TimeHorizon::TimeHorizon(const LocalNow& reading)
    : today_(reading.today),
      from_minute_(reading.minute_of_day),
      until_minute_(kMinutesPerDay),
      from_now_(reading.now),
      until_now_(std::numeric_limits<EpochMs>::max()) {}

void TimeHorizon::minute(std::int64_t minute_of_day) {
  const std::int64_t minute = floor_mod(minute_of_day, kMinutesPerDay);
  // Only a threshold after the reading's minute can shrink the window, and the earliest such one
  // wins.
  if (minute > from_minute_ && minute < until_minute_) until_minute_ = minute;
}

void TimeHorizon::instant(EpochMs at) {
  if (at > from_now_ && at < until_now_) until_now_ = at;
}

void TimeHorizon::window_ends(EpochMs at, EpochMs window) {
  EpochMs end;
  // The event still counts at at + window and stops one millisecond later; where that sum
  // overflows or reaches the maximum, nothing is noted.
  if (!__builtin_add_overflow(at, window, &end) && end < std::numeric_limits<EpochMs>::max()) {
    instant(end + 1);
  }
}

bool TimeHorizon::holds(const LocalNow& reading) const {
  return reading.today == today_ && reading.minute_of_day >= from_minute_ &&
         reading.minute_of_day < until_minute_ && reading.now >= from_now_ &&
         reading.now < until_now_;
}

void note_part_of_day_changes(std::int64_t quiet_start, std::int64_t quiet_end,
                              TimeHorizon& horizon) {
  // greeting_key flips at both quiet-hour bounds, so both are noted.
  for (std::int64_t minute : {quiet_start, quiet_end}) horizon.minute(minute);
  for (int minute : {kDawnStartMinute, kDayArtStartMinute, kAfternoonStartMinute,
                     kDuskArtStartMinute, kEveningStartMinute, kNightArtStartMinute}) {
    horizon.minute(minute);
  }
}

}  // namespace kestro
