// Repeat rules and the date arithmetic of a series. Dates are floating local dates (day
// numbers), so a daylight-saving change never moves an occurrence: only the clock reading's
// today takes part.
#include "core/store/repeat_rule.h"

#include <algorithm>
#include <array>

#include "core/util/json_reader.h"

namespace kestro {
namespace {

struct KindText {
  RepeatKind kind;
  std::string_view text;
};
constexpr std::array<KindText, 5> kKindTexts = {{
    {RepeatKind::kDaily, "daily"},
    {RepeatKind::kWeekdays, "weekdays"},
    {RepeatKind::kWeekly, "weekly"},
    {RepeatKind::kMonthly, "monthly"},
    {RepeatKind::kEveryDays, "days"},
}};

constexpr int kFirstWeekendIndex = 5;  // weekday_index: Monday 0 … Friday 4, Saturday 5

std::int64_t floor_div(std::int64_t a, std::int64_t n) {
  return a / n - ((a % n != 0) && ((a < 0) != (n < 0)) ? 1 : 0);
}

// The first date after `after` on `anchor` + k * period for some integer k.
DayNumber next_in_phase(DayNumber anchor, std::int64_t period, DayNumber after) {
  return anchor + (floor_div(after - anchor, period) + 1) * period;
}

// The first date after `after` that falls on `month_day` of its month, or on the month's
// last day where the month is shorter.
DayNumber next_month_day(std::int64_t month_day, DayNumber after) {
  CivilDate at = civil_date(after);
  std::int64_t year = at.year;
  unsigned month = at.month;
  while (true) {
    const auto day = static_cast<unsigned>(std::clamp<std::int64_t>(
        month_day, 1, static_cast<std::int64_t>(month_length(year, month))));
    const DayNumber candidate = civil_day(year, month, day);
    if (candidate > after) return candidate;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}

}  // namespace

std::string_view repeat_kind_text(RepeatKind kind) {
  for (const KindText& entry : kKindTexts) {
    if (entry.kind == kind) return entry.text;
  }
  return "daily";
}

std::optional<RepeatKind> parse_repeat_kind(std::string_view text) {
  for (const KindText& entry : kKindTexts) {
    if (entry.text == text) return entry.kind;
  }
  return std::nullopt;
}

OrderedJson to_json(const RepeatRule& rule) {
  OrderedJson json = OrderedJson::object();
  json["rule"] = std::string(repeat_kind_text(rule.kind));
  json["interval"] = json_or_null(rule.interval);
  return json;
}

Result<RepeatRule, std::string> decode_repeat_rule(const Json& value) {
  KESTRO_ASSIGN_OR_RETURN(JsonObjectReader object, JsonObjectReader::open(value));
  KESTRO_ASSIGN_OR_RETURN(std::string text, object.required<std::string>("rule"));
  const auto kind = parse_repeat_kind(text);
  if (!kind) {
    return unexpected(
        "member \"rule\": expected daily, weekdays, weekly, monthly or days, found \"" + text +
        "\"");
  }
  RepeatRule rule{*kind, std::nullopt};
  KESTRO_TRY(object.nullable("interval", rule.interval));
  // Only "days" counts its days; an interval sent with another rule means nothing.
  if (rule.kind != RepeatKind::kEveryDays) rule.interval.reset();
  return rule;
}

std::optional<std::string> repeat_rule_problem(const RepeatRule& rule) {
  if (rule.kind != RepeatKind::kEveryDays) return std::nullopt;
  if (!rule.interval || *rule.interval < kMinRepeatDays || *rule.interval > kMaxRepeatDays) {
    return "repeat interval out of range";
  }
  return std::nullopt;
}

std::int64_t series_month_day(std::optional<DayNumber> due, DayNumber today) {
  return civil_date(due.value_or(today)).day;
}

DayNumber next_occurrence(const RepeatRule& rule, std::int64_t month_day, DayNumber phase,
                          std::optional<DayNumber> due, DayNumber today) {
  // Every rule asks for its first date after `after`: after the due date and not before
  // today, or after today for an undated task. A moved occurrence still counts from the date
  // it was moved to, so the next one never falls on or before it.
  const DayNumber after = due ? std::max(*due, today - 1) : today;
  switch (rule.kind) {
    case RepeatKind::kWeekdays: {
      DayNumber day = after + 1;
      while (weekday_index(day) >= kFirstWeekendIndex) ++day;
      return day;
    }
    case RepeatKind::kWeekly:
      return next_in_phase(phase, 7, after);
    case RepeatKind::kMonthly:
      return next_month_day(month_day, after);
    case RepeatKind::kEveryDays:
      if (!repeat_rule_problem(rule)) return next_in_phase(phase, *rule.interval, after);
      return after + 1;
    case RepeatKind::kDaily:
      break;
  }
  return after + 1;
}

}  // namespace kestro
