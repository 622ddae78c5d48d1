// The pure parts of kestro-cli that a whole-process test cannot pin down: dates counted from a
// chosen day, references among ids that share their tails, text made safe for a terminal, and
// the command list's prose against the command table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/command_list.h"
#include "cli/dates.h"
#include "cli/task_refs.h"
#include "cli/terminal_text.h"
#include "core/clock/clock.h"
#include "desktop/commands/command_table.h"

namespace kestro::cli {
namespace {

DayNumber day(const char* iso) {
  return *parse_date(iso);
}

TEST(ResolveDate, WordsCountFromToday) {
  // 2025-03-14 is a Friday.
  struct Case {
    const char* typed;
    const char* language;
    const char* expected;  // nullptr: names no day
  };
  const Case cases[] = {
      {"today", "en", "2025-03-14"},
      {"TOMORROW", "en", "2025-03-15"},
      {"friday", "en", "2025-03-21"},  // today's weekday: a week ahead, never today
      {"fri", "en", "2025-03-21"},
      {"sat", "en", "2025-03-15"},
      {"thursday", "en", "2025-03-20"},
      {"next week", "en", "2025-03-21"},
      {"+0", "en", "2025-03-14"},
      {"+30", "en", "2025-04-13"},
      {"+3651", "en", nullptr},
      {"+", "en", nullptr},
      {"+-2", "en", nullptr},
      {"2025-02-29", "en", nullptr},
      {"2024-02-29", "en", "2024-02-29"},
      {"sutra", "en", nullptr},  // Croatian words only in Croatian
      {"sutra", "hr", "2025-03-15"},
      {"Danas", "hr", "2025-03-14"},
      {"petak", "hr", "2025-03-21"},
      {"ČETVRTAK", "hr", "2025-03-20"},
      {"idući tjedan", "hr", "2025-03-21"},
      {"tomorrow", "hr", "2025-03-15"},
      {"fr", "en", nullptr},  // too short to name a day
      {"", "en", nullptr},
  };
  for (const Case& c : cases) {
    const auto resolved = resolve_date(c.typed, day("2025-03-14"), c.language);
    if (c.expected == nullptr) {
      EXPECT_FALSE(resolved) << c.typed;
    } else {
      ASSERT_TRUE(resolved) << c.typed;
      EXPECT_EQ(format_date(*resolved), c.expected) << c.typed;
    }
  }
}

TEST(ShortDate, BothLanguagesWithTheYearOnlyWhenItDiffers) {
  const DayNumber today = day("2026-12-14");
  EXPECT_EQ(short_date(day("2026-03-14"), today, "en"), "Sat 14 Mar");
  EXPECT_EQ(short_date(day("2026-03-14"), today, "hr"), "sub 14. ožu");
  EXPECT_EQ(short_date(day("2026-12-06"), today, "en"), "Sun 6 Dec");
  EXPECT_EQ(short_date(day("2027-01-01"), today, "en"), "Fri 1 Jan 2027");
  EXPECT_EQ(short_date(day("2025-12-31"), today, "hr"), "sri 31. pro 2025.");
}

TEST(ShortRefs, GrowOnlyWhereTailsCollide) {
  const std::vector<std::string> ids = {
      "0190aaaa-0000-7000-8000-00000000beef",
      "0190bbbb-0000-7000-8000-00000001beef",  // shares "beef" with the first
      "0190cccc-0000-7000-8000-000000001234",
  };
  const auto refs = short_refs(ids);
  EXPECT_EQ(refs.at(ids[0]), "0beef");
  EXPECT_EQ(refs.at(ids[1]), "1beef");
  EXPECT_EQ(refs.at(ids[2]), "1234");
  for (const auto& [id, ref] : refs) EXPECT_EQ(*resolve_ref(ref, ids), id);
}

TEST(ResolveRef, WholeIdsTailsAndAmbiguity) {
  const std::vector<std::string> ids = {"0190aaaa-0000-7000-8000-00000000beef",
                                        "0190bbbb-0000-7000-8000-00000001beef"};
  EXPECT_EQ(*resolve_ref("0190AAAA-0000-7000-8000-00000000BEEF", ids), ids[0]);
  EXPECT_EQ(*resolve_ref("0000-0001beef", ids), ids[1]);  // hyphens do not matter
  auto ambiguous = resolve_ref("beef", ids);
  ASSERT_FALSE(ambiguous);
  EXPECT_EQ(ambiguous.error().candidates.size(), 2u);
  auto missing = resolve_ref("cafe", ids);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().candidates.empty());
  EXPECT_FALSE(resolve_ref("-", ids));
}

TEST(Visible, ControlsBecomeSymbolsAndNothingElseChanges) {
  struct Case {
    std::string raw;
    std::string shown;
  };
  const Case cases[] = {
      {"plain café", "plain café"},
      {"a\nb\tc", "a␊b␉c"},
      {"\x1b]0;x\x07", "␛]0;x␇"},
      {std::string("a\0b", 3), "a␀b"},
      {"del\x7f", "del␡"},
      {"c1\xc2\x9b"
       "31m",
       "c1\xef\xbf\xbd"
       "31m"},                           // U+009B, the eight-bit CSI
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},  // U+00A0 is printable
      {"latin\xe9", "latin\xef\xbf\xbd"},
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate is malformed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(visible(c.raw), c.shown) << c.raw;
    EXPECT_TRUE(is_valid_utf8(visible(c.raw)));
  }
}

TEST(JsonForTerminal, EscapesOnlyEightBitControls) {
  EXPECT_EQ(json_for_terminal("{\"t\":\"a\xc2\x9b"
                              "b\xc2\xa0\"}"),
            "{\"t\":\"a\\u009bb\xc2\xa0\"}");
  EXPECT_EQ(json_for_terminal("[\"é\"]"), "[\"é\"]");
}

// A command added to the table without its arguments here would be listed as taking none.
TEST(CommandList, DescribesExactlyTheCommandsOfTheTable) {
  std::vector<std::string_view> table;
  for (const CommandSpec& spec : command_table()) table.push_back(spec.name);
  std::sort(table.begin(), table.end());
  std::vector<std::string_view> described;
  for (const auto& [name, arguments] : command_arguments()) described.push_back(name);
  EXPECT_EQ(described, table);
}

}  // namespace
}  // namespace kestro::cli
