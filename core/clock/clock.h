// The clock and the calendar: one reading of local time per command, and the day-number
// arithmetic that every other module uses for dates.
// Pure apart from reading the system clock and the process's time-zone rules (TZ); any
// thread may call these functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

// An instant: milliseconds since 1970-01-01 00:00:00 UTC.
using EpochMs = std::int64_t;
// A calendar date as days since 1970-01-01 (which is day 0).
using DayNumber = std::int64_t;

inline constexpr EpochMs kMsPerMinute = 60'000;
inline constexpr EpochMs kMsPerHour = 3'600'000;
inline constexpr EpochMs kMsPerDay = 86'400'000;
inline constexpr std::int64_t kMinutesPerDay = 1440;

// Where the parts of the day begin, in minutes after local midnight: the greeting, the day
// phase and the recommender's morning and evening rules all read these.
inline constexpr int kDawnStartMinute = 300;       // 05:00
inline constexpr int kAfternoonStartMinute = 720;  // 12:00
inline constexpr int kEveningStartMinute = 1080;   // 18:00

// One reading of the clock. A command takes exactly one and uses it throughout, so that it
// never sees two different values of today.
struct LocalNow {
  std::string today;      // "YYYY-MM-DD", local
  std::string time_zone;  // IANA name, or "Etc/Unknown"; recorded only, never computed with
  EpochMs now = 0;
  int minute_of_day = 0;       // local hour * 60 + minute
  EpochMs next_day_start = 0;  // the instant at which the next local day begins
};

// Reads the system clock and the local time-zone rules. Never fails.
LocalNow now_local();

// Makes later readings follow the time-zone rules in force now: the zone file that TZ names,
// else /etc/localtime (a laptop that travelled, the user picking another zone, a tzdata
// update). The C library reads them once per process unless asked again, and with TZ set it
// reads again only when TZ's text changes; a long-running program asks about once a minute.
// Cheap when nothing changed (the file's identity is looked at). Owned by one thread; the
// readings of every thread follow.
class TimeZoneFollower {
 public:
  // The first call takes the first look; each later one makes readings follow a change.
  void follow();

 private:
  struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0;
    std::int64_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  static std::optional<Stamp> stamp_of(const std::string& path);

  bool looked_ = false;
  std::optional<std::string> tz_;  // TZ's text at the last look
  std::optional<Stamp> stamp_;     // the file it names, at the last look
};

// The reading for the instant `now` under the process's current time-zone rules. This is
// what now_local() computes; tests call it with chosen instants and TZ settings.
LocalNow local_now_at(EpochMs now, std::string time_zone);

// The IANA name of the zone in use, or "Etc/Unknown" when no name is known to match it.
// With TZ set: the zone TZ names (with or without a leading ":", as a name or as a path below
// "zoneinfo/"); a POSIX rule or anything else is unknown. Without TZ: the target of
// /etc/localtime below "zoneinfo/", else /etc/timezone when it names the same rules.
// The "posix/" and "right/" variants of a zone give the zone's own name.
std::string system_time_zone_name();

// The day number of a "YYYY-MM-DD" text, or none when the text is not a valid date.
std::optional<DayNumber> parse_date(std::string_view text);
// The day number of a proleptic Gregorian date; `month` 1..12, `day` within the month.
DayNumber civil_day(std::int64_t year, unsigned month, unsigned day);
struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
};
// The proleptic Gregorian date of a day number.
CivilDate civil_date(DayNumber day);
// Days in `month` (1..12) of `year`: 28 to 31.
unsigned month_length(std::int64_t year, unsigned month);
// The "YYYY-MM-DD" text of a day number; the year has at least four digits.
std::string format_date(DayNumber day);
// Monday 0 … Sunday 6.
int weekday_index(DayNumber day);
// Days since the first day of the week; `week_starts_on` is 1 (Monday) … 7 (Sunday).
int days_since_week_start(DayNumber day, std::int64_t week_starts_on);

// Whether minute `minute` of the day lies in the quiet window [start, end), which wraps past
// midnight when start > end and is empty when start == end.
bool in_quiet_hours(std::int64_t minute, std::int64_t quiet_start, std::int64_t quiet_end);
// "greeting.night" in the quiet hours, else morning / afternoon / evening by the clock.
const char* greeting_key(std::int64_t minute, std::int64_t quiet_start, std::int64_t quiet_end);
// "dawn", "day", "dusk" or "night"; picks the background art.
const char* time_of_day(std::int64_t minute);

// How long an answer computed from one clock reading stays the answer while nothing else
// changes. Whatever compares the clock with a threshold notes where the comparison may flip:
// a local minute of the day or an instant. The answer then holds for any reading of the same
// local date whose minute of day and instant have both moved forward, but not yet to a noted
// threshold. A reading that went back (a clock set back, the repeated hour when DST ends)
// falls outside, as does a new day. Noting a threshold too early only costs a recomputation;
// missing one gives a stale answer.
class TimeHorizon {
 public:
  explicit TimeHorizon(const LocalNow& reading);

  // The first minute of the day at which a comparison may answer differently; any integer,
  // taken modulo a day. Minutes not after the reading's belong to another day and are ignored.
  void minute(std::int64_t minute_of_day);
  // The first instant at which a comparison may answer differently; instants not after the
  // reading are ignored.
  void instant(EpochMs at);
  // For an event counted while it lies within `window` of now (at >= now - window): the
  // instant after at + window, when it stops counting.
  void window_ends(EpochMs at, EpochMs window);

  bool holds(const LocalNow& reading) const;

 private:
  // All set from the reading: [from, until) for the minute of day and for the instant.
  std::string today_;
  std::int64_t from_minute_;
  std::int64_t until_minute_;
  EpochMs from_now_;
  EpochMs until_now_;
};

// Notes where greeting_key and time_of_day change.
void note_part_of_day_changes(std::int64_t quiet_start, std::int64_t quiet_end,
                              TimeHorizon& horizon);

}  // namespace kestro
