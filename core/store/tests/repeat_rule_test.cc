/*
 * Tests next_occurrence, the JSON form of RepeatRule, and repeat_rule_problem. next_occurrence
 * takes a rule, a target day of the month, a phase date the series counts from, the occurrence's
 * due date or none, and today. It returns a DayNumber, which the tests turn back into ISO text
 * with format_date so each expectation reads as a date. The cases fix month-end clamping, leap
 * years, weekend skipping, and the rule that an overdue or undated task moves to a date on or
 * after today.
 */
#include "core/store/repeat_rule.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

// A date that fails to parse is reported and becomes day 0, so the remaining expectations still
// run.
DayNumber day(const char* text) {
  auto parsed = parse_date(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(0);
}

// month_day is kept apart from due because a clamped date loses the intended day. For example, due
// 2025-02-28 with month_day 31 must give 2025-03-31.
struct DateCase {
  const char* name;
  RepeatRule rule;
  std::int64_t month_day;
  const char* due;  // nullptr: undated
  const char* today;
  const char* expected;
};

// These fixed kinds carry no interval; only kEveryDays uses one.
constexpr RepeatRule kDaily{RepeatKind::kDaily, std::nullopt};
constexpr RepeatRule kWeekdays{RepeatKind::kWeekdays, std::nullopt};
constexpr RepeatRule kWeekly{RepeatKind::kWeekly, std::nullopt};
constexpr RepeatRule kMonthly{RepeatKind::kMonthly, std::nullopt};
// Builds an every-N-days rule; the range of N is checked separately by repeat_rule_problem.
constexpr RepeatRule every(std::int64_t days) {
  return RepeatRule{RepeatKind::kEveryDays, days};
}

// The next occurrence comes after the due date and is never before today; undated tasks
// count from today.
const DateCase kDateCases[] = {
    {"daily over a month end", kDaily, 31, "2025-01-31", "2025-01-31", "2025-02-01"},
    {"daily into a leap day", kDaily, 28, "2024-02-28", "2024-02-28", "2024-02-29"},
    {"daily past February of a common year", kDaily, 28, "2025-02-28", "2025-02-28", "2025-03-01"},
    {"daily overdue lands on today", kDaily, 1, "2025-03-01", "2025-03-10", "2025-03-10"},
    {"daily done early follows its due date", kDaily, 10, "2025-03-10", "2025-03-05", "2025-03-11"},
    {"daily undated over a year end", kDaily, 31, nullptr, "2025-12-31", "2026-01-01"},

    {"weekdays from Friday to Monday", kWeekdays, 14, "2025-03-14", "2025-03-14", "2025-03-17"},
    {"weekdays from Saturday to Monday", kWeekdays, 15, "2025-03-15", "2025-03-15", "2025-03-17"},
    {"weekdays over a year end", kWeekdays, 31, "2025-12-31", "2025-12-31", "2026-01-01"},
    {"weekdays overdue skips today's Saturday", kWeekdays, 3, "2025-03-03", "2025-03-08",
     "2025-03-10"},
    {"weekdays undated on a Friday", kWeekdays, 14, nullptr, "2025-03-14", "2025-03-17"},

    {"weekly over February's end", kWeekly, 24, "2025-02-24", "2025-02-24", "2025-03-03"},
    {"weekly over a leap February", kWeekly, 26, "2024-02-26", "2024-02-26", "2024-03-04"},
    {"weekly over a common February", kWeekly, 26, "2025-02-26", "2025-02-26", "2025-03-05"},
    {"weekly overdue keeps its weekday", kWeekly, 3, "2025-03-03", "2025-03-12", "2025-03-17"},
    {"weekly overdue by a week lands on today", kWeekly, 3, "2025-03-03", "2025-03-10",
     "2025-03-10"},
    {"weekly on a Sunday", kWeekly, 9, "2025-03-09", "2025-03-09", "2025-03-16"},
    {"weekly undated counts from today", kWeekly, 13, nullptr, "2025-03-13", "2025-03-20"},

    {"monthly from the 31st to February's end", kMonthly, 31, "2025-01-31", "2025-01-31",
     "2025-02-28"},
    {"monthly back to the 31st after February", kMonthly, 31, "2025-02-28", "2025-02-28",
     "2025-03-31"},
    {"monthly to a leap day", kMonthly, 31, "2024-01-31", "2024-01-31", "2024-02-29"},
    {"monthly from a leap day keeps the 29th", kMonthly, 29, "2024-02-29", "2024-02-29",
     "2024-03-29"},
    {"monthly from a short month to a long one", kMonthly, 31, "2025-04-30", "2025-04-30",
     "2025-05-31"},
    {"monthly over a year end", kMonthly, 30, "2025-12-30", "2025-12-30", "2026-01-30"},
    {"monthly overdue skips the months missed", kMonthly, 15, "2025-01-15", "2025-03-20",
     "2025-04-15"},
    {"monthly overdue lands on today", kMonthly, 15, "2025-01-15", "2025-03-15", "2025-03-15"},
    {"monthly done early", kMonthly, 31, "2025-01-31", "2025-01-20", "2025-02-28"},
    {"monthly undated falls on its day", kMonthly, 31, nullptr, "2025-02-10", "2025-02-28"},

    {"every 3 days over a common February", every(3), 27, "2025-02-27", "2025-02-27", "2025-03-02"},
    {"every 3 days over a leap February", every(3), 27, "2024-02-27", "2024-02-27", "2024-03-01"},
    {"every 10 days overdue keeps its phase", every(10), 1, "2025-03-01", "2025-03-25",
     "2025-03-31"},
    {"every 365 days over a leap year", every(365), 1, "2024-03-01", "2024-03-01", "2025-03-01"},
    {"every 2 days undated over a year end", every(2), 31, nullptr, "2025-12-31", "2026-01-02"},
};

// Dated cases use the due date as the phase, and undated ones use today. Worked example: weekly,
// due Monday 2025-03-03, today 03-12. Stepping 7 days gives 03-10, which is before today, then
// 03-17, which is the answer. For every 10 days from 03-01 with today 03-25, the steps are 03-11,
// 03-21 and 03-31, and the first one not before today is 03-31.
TEST(NextOccurrence, FollowsEachRuleAcrossMonthEndsAndLeapYears) {
  for (const DateCase& c : kDateCases) {
    // An empty optional marks an undated task.
    const std::optional<DayNumber> due = c.due ? std::optional(day(c.due)) : std::nullopt;
    EXPECT_EQ(format_date(next_occurrence(c.rule, c.month_day, due.value_or(day(c.today)), due,
                                          day(c.today))),
              c.expected)
        << c.name;
  }
}

// The phase stays at 2025-03-10 while due records where this one occurrence was moved. For every 2
// days, the series runs 03-12, 03-14, and the first date after due 03-13 is 03-14. For every 10
// days with today 03-25, 03-20 comes after due 03-12 but before today, so the answer is 03-30.
TEST(NextOccurrence, AMovedOccurrenceKeepsThePhaseOfItsSeriesAndComesBeforeNoneAfterIt) {
  struct MovedCase {
    const char* name;
    RepeatRule rule;
    const char* phase;
    const char* due;  // where the occurrence was moved
    const char* today;
    const char* expected;
  };
  const MovedCase cases[] = {
      {"weekly moved to Tuesday stays on Monday", kWeekly, "2025-03-10", "2025-03-11", "2025-03-11",
       "2025-03-17"},
      {"every 2 days moved past its next date", every(2), "2025-03-10", "2025-03-13", "2025-03-13",
       "2025-03-14"},
      {"every 10 days moved and done late", every(10), "2025-03-10", "2025-03-12", "2025-03-25",
       "2025-03-30"},
  };
  for (const MovedCase& c : cases) {
    // The month day 10 matches the phase's day but no rule here is monthly.
    EXPECT_EQ(format_date(next_occurrence(c.rule, 10, day(c.phase), day(c.due), day(c.today))),
              c.expected)
        << c.name;
  }
}

// Each result is fed back as phase, due and today. Only month_day 31 brings the series back to the
// 31st after short months, for example 02-28 to 03-31 and 04-30 to 05-31.
TEST(NextOccurrence, AMonthlySeriesOfThe31stKeepsItsDayThroughAYear) {
  // Each occurrence completed on its due date.
  DayNumber due = day("2025-01-31");
  std::vector<std::string> seen;
  for (int i = 0; i < 12; ++i) {
    due = next_occurrence(kMonthly, 31, due, due, due);
    seen.push_back(format_date(due));
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"2025-02-28", "2025-03-31", "2025-04-30", "2025-05-31",
                                      "2025-06-30", "2025-07-31", "2025-08-31", "2025-09-30",
                                      "2025-10-31", "2025-11-30", "2025-12-31", "2026-01-31"}));
}

TEST(RepeatRuleJson, RoundTripsAndRejectsWhatItDoesNotKnow) {
  for (const RepeatRule& rule : {kDaily, kWeekdays, kWeekly, kMonthly, every(14)}) {
    // The round trip goes through text, so the dumped form must be readable by the decoder for
    // every kind.
    auto back = decode_repeat_rule(Json::parse(to_json(rule).dump()));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, rule);
  }
  EXPECT_EQ(to_json(every(3)).dump(), R"({"rule":"days","interval":3})");
  // A kind without an interval still writes the member, as null.
  EXPECT_EQ(to_json(kWeekly).dump(), R"({"rule":"weekly","interval":null})");

  struct Bad {
    const char* json;
    const char* error;
  };
  // The error texts are exact: they name the member, the expected values, and the kind of value
  // found.
  for (const Bad& bad : {
           Bad{R"({"rule":"yearly"})",
               "member \"rule\": expected daily, weekdays, weekly, monthly or days, found "
               "\"yearly\""},
           Bad{R"({"interval":3})", "member \"rule\" is missing"},
           Bad{R"({"rule":"days","interval":2.5})",
               "member \"interval\": expected an integer or null, found a fractional number"},
           Bad{R"("weekly")", "expected an object, found a string"},
       }) {
    auto decoded = decode_repeat_rule(Json::parse(bad.json));
    ASSERT_FALSE(decoded) << bad.json;
    EXPECT_EQ(decoded.error(), bad.error) << bad.json;
  }
}

// Every-N-days accepts intervals from 2 to 365 inclusive, and a missing interval fails the same
// way. Other kinds pass without an interval.
TEST(RepeatRuleProblem, EveryNDaysTakesTwoTo365) {
  EXPECT_EQ(repeat_rule_problem(every(1)), "repeat interval out of range");
  EXPECT_EQ(repeat_rule_problem(every(366)), "repeat interval out of range");
  EXPECT_EQ(repeat_rule_problem(RepeatRule{RepeatKind::kEveryDays, std::nullopt}),
            "repeat interval out of range");
  EXPECT_EQ(repeat_rule_problem(every(2)), std::nullopt);
  EXPECT_EQ(repeat_rule_problem(every(365)), std::nullopt);
  EXPECT_EQ(repeat_rule_problem(kMonthly), std::nullopt);
}

}  // namespace
}  // namespace kestro
