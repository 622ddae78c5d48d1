// Repeat rules: how often a task comes back, their texts and JSON form, and the date of the
// next occurrence. Pure; any thread. The rule texts ("daily", "weekdays", "weekly",
// "monthly", "days") are stored in task_repeat and sent to the interface: a contract, never
// renamed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock/clock.h"
#include "core/util/json.h"
#include "core/util/result.h"

namespace kestro {

enum class RepeatKind { kDaily, kWeekdays, kWeekly, kMonthly, kEveryDays };

inline constexpr std::int64_t kMinRepeatDays = 2;
inline constexpr std::int64_t kMaxRepeatDays = 365;

struct RepeatRule {
  RepeatKind kind = RepeatKind::kDaily;
  // Days between occurrences for kEveryDays (kMinRepeatDays..kMaxRepeatDays); none otherwise.
  std::optional<std::int64_t> interval;

  bool operator==(const RepeatRule&) const = default;
};

// The stored text of a kind, and back; none for an unknown text.
std::string_view repeat_kind_text(RepeatKind kind);
std::optional<RepeatKind> parse_repeat_kind(std::string_view text);

// {"rule": "weekly", "interval": null}; member names and order are a contract with the page.
OrderedJson to_json(const RepeatRule& rule);
// Decodes that object: an unknown rule text, a missing rule or a wrong type is an error
// describing the member. The interval's range is checked by validate_repeat, so that it fails
// with the store's own reason.
Result<RepeatRule, std::string> decode_repeat_rule(const Json& value);

// The reason a rule cannot be stored ("repeat interval out of range"), or none when it can.
std::optional<std::string> repeat_rule_problem(const RepeatRule& rule);

// The day of the month that a monthly series keeps (1..31): the due date's, else today's.
std::int64_t series_month_day(std::optional<DayNumber> due, DayNumber today);

// The due date of the occurrence after one due on `due` (none: undated), completed `today`:
// the first date of the rule after `due` that is not before `today`; for an undated task the
// first date of the rule after `today`. Weekly and every-N-days series keep the phase of
// `phase`, a date of the series: the due date, unless this one occurrence was moved off the
// series' days (undated: today). A monthly series falls on `month_day`, or on the month's
// last day where the month is shorter. Never fails; a rule with a bad interval counts as
// daily.
DayNumber next_occurrence(const RepeatRule& rule, std::int64_t month_day, DayNumber phase,
                          std::optional<DayNumber> due, DayNumber today);

}  // namespace kestro
