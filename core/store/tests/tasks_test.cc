/*
 * Checks the task rules of the store: validate_task trims white space and limits a title by
 * characters rather than bytes, then checks importance, due date and estimate in a fixed order.
 * decode_new_task turns strictly parsed JSON into a NewTask, filling defaults. to_json writes
 * tasks and task lists with members in a fixed order. all_task_ids and task_fields read rows that
 * the test writes straight into a fresh store. The tests are table-driven, and each failure names
 * its case or input so the failing row can be found.
 */
#include "core/store/tasks.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/testing/test_store.h"

namespace kestro {
namespace {

// Concatenates `times` copies of `piece`. A two-byte "é" repeated 500 times is 1000 bytes yet
// passes, while 501 copies fail, which shows the limit is 500 characters.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Only the title is set, so the other fields keep their defaults and only the title rules decide
// the result.
NewTask titled(std::string title) {
  NewTask task;
  task.title = std::move(title);
  return task;
}

// Trimming takes Unicode blanks such as U+00A0, U+3000 and U+0085 from both ends and keeps those
// inside the title. U+200B is no blank, so a title made of it alone is stored unchanged rather
// than reported empty.
TEST(ValidateTask, TrimsUnicodeWhiteSpaceAndCountsScalarValues) {
  struct Case {
    const char* name;
    std::string title;
    std::string expected;  // the stored title; empty when a reason is expected
    std::string reason;
  } cases[] = {
      {"ascii blanks", "  \tBuy milk \n", "Buy milk", ""},
      {"inner blanks stay", "\u00A0\u3000Buy\u2003milk\u2029\u0085", "Buy\u2003milk", ""},
      {"zero-width space is not white space", "\u200B", "\u200B", ""},
      {"only blanks", " \t\u00A0\u1680\u202F\u205F\u3000", "", "title is empty"},
      {"nothing", "", "", "title is empty"},
      {"500 two-byte characters", repeat("é", 500), repeat("é", 500), ""},
      {"500 four-byte characters, trimmed", " " + repeat("😀", 500) + "\u3000", repeat("😀", 500),
       ""},
      {"501 characters", repeat("é", 501), "", "title is too long"},
      {"501 ascii characters", repeat("a", 501), "", "title is too long"},
  };
  // Valid cases compare the trimmed title, and invalid ones compare the whole StoreError, so both
  // the error kind and the reason are pinned.
  for (const auto& c : cases) {
    auto result = validate_task(titled(c.title));
    if (c.reason.empty()) {
      // The streamed message runs only when the assertion fails, so error() is read only on a
      // failed result, and the ASSERT stops the case before *result is read.
      ASSERT_TRUE(result) << c.name << ": " << result.error().text();
      EXPECT_EQ(*result, c.expected) << c.name;
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), StoreError::invalid(c.reason)) << c.name;
    }
  }
}

// The cases fix the accepted ranges: importance 0 to 2, estimate 1 to 1440, and a real calendar
// date as YYYY-MM-DD. 2024-02-29 passes as a leap day while 2025-02-29 and the one-digit month
// "2025-1-05" fail.
TEST(ValidateTask, ChecksRangesInOrder) {
  struct Case {
    std::string title;
    std::int64_t importance;
    std::optional<std::string> due;
    std::optional<std::int64_t> estimate;
    std::string reason;  // empty: valid
  } cases[] = {
      {"t", 0, {}, {}, ""},
      {"t", 2, "2024-02-29", 1, ""},
      {"t", 1, {}, 1440, ""},
      {"t", 3, {}, {}, "importance out of range"},
      {"t", -1, {}, {}, "importance out of range"},
      {"t", 1, "2025-02-29", {}, "due date is not a date"},
      {"t", 1, "2025-1-05", {}, "due date is not a date"},
      {"t", 1, "", {}, "due date is not a date"},
      {"t", 1, {}, 0, "estimate out of range"},
      {"t", 1, {}, 1441, "estimate out of range"},
      {"t", 1, {}, -30, "estimate out of range"},
      // The first failing check is the one reported.
      {" ", 9, "x", 0, "title is empty"},
      {"t", 9, "x", 0, "importance out of range"},
      {"t", 1, "x", 0, "due date is not a date"},
  };
  for (const auto& c : cases) {
    // Aggregate order is title, importance, due date, estimate, and the repeat rule keeps its
    // default.
    NewTask task{c.title, c.importance, c.due, c.estimate};
    auto result = validate_task(task);
    if (c.reason.empty()) {
      EXPECT_TRUE(result) << c.importance << " " << c.due.value_or("-") << ": "
                          << result.error().text();
    } else {
      ASSERT_FALSE(result) << c.reason;
      // The text form of an invalid-input error prefixes "invalid input: " to the reason.
      EXPECT_EQ(result.error().text(), "invalid input: " + c.reason);
    }
  }
}

// Follows the same path as incoming JSON: the strict parse fails first on syntax or a member given
// twice, with the parser's description, and only a parsed value reaches decode_new_task.
Result<NewTask, std::string> decode_text(const std::string& text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return unexpected(parsed.error());
  return decode_new_task(*parsed);
}

// An unknown member ("colour") is ignored, an absent importance becomes 1, and null for dueDate,
// estimateMinutes or repeat reads as none, just as leaving it out does.
TEST(DecodeNewTask, DefaultsAbsentMembersAndIgnoresUnknownOnes) {
  auto minimal = decode_text(R"({"title":"Call mum","colour":"red"})");
  ASSERT_TRUE(minimal) << minimal.error();
  EXPECT_EQ(minimal->title, "Call mum");
  EXPECT_EQ(minimal->importance, 1);
  EXPECT_FALSE(minimal->due_date);
  EXPECT_FALSE(minimal->estimate_minutes);

  auto full =
      decode_text(R"({"title":"Tax","importance":2,"dueDate":"2025-03-14","estimateMinutes":45})");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->importance, 2);
  EXPECT_EQ(full->due_date, "2025-03-14");
  EXPECT_EQ(full->estimate_minutes, 45);

  auto nulls = decode_text(R"({"title":"x","dueDate":null,"estimateMinutes":null,"repeat":null})");
  ASSERT_TRUE(nulls) << nulls.error();
  EXPECT_FALSE(nulls->due_date);
  EXPECT_FALSE(nulls->estimate_minutes);
  EXPECT_FALSE(nulls->repeat);

  auto repeating = decode_text(R"({"title":"x","repeat":{"rule":"days","interval":3}})");
  ASSERT_TRUE(repeating) << repeating.error();
  EXPECT_EQ(repeating->repeat, (RepeatRule{RepeatKind::kEveryDays, 3}));
}

// Each error only has to contain the member's name, checked by substring. For the array the check
// looks for "object", and for the repeated member it finds "title" in the strict parse's message
// duplicate member "title".
TEST(DecodeNewTask, RejectsWrongShapesNamingTheMember) {
  struct Case {
    const char* text;
    const char* mentions;
  } cases[] = {
      {R"({"importance":1})", "title"},
      {R"({"title":5})", "title"},
      {R"({"title":null})", "title"},
      {R"({"title":"x","importance":1.5})", "importance"},
      {R"({"title":"x","importance":null})", "importance"},
      {R"({"title":"x","importance":"2"})", "importance"},
      {R"({"title":"x","importance":9223372036854775808})", "importance"},
      {R"({"title":"x","dueDate":20250314})", "dueDate"},
      {R"({"title":"x","estimateMinutes":2.5})", "estimateMinutes"},
      {R"({"title":"x","estimateMinutes":"30"})", "estimateMinutes"},
      {R"({"title":"x","repeat":"weekly"})", "repeat"},
      {R"({"title":"x","repeat":{"rule":"yearly"}})", "repeat"},
      {R"(["title"])", "object"},
      // A member given twice never reaches the decoder: the strict parse refuses it.
      {R"({"title":"a","title":"b"})", "title"},
  };
  // ASSERT_FALSE stops the case before error() is read from a successful result.
  for (const auto& c : cases) {
    auto result = decode_text(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_NE(result.error().find(c.mentions), std::string::npos)
        << c.text << ": " << result.error();
  }
}

// The expected dumps pin member order, so the record must be built as ordered JSON. Absent
// optional values appear as null rather than being left out, and the repeat rule, which is not
// given here, also dumps as null.
TEST(TaskJson, MembersInContractOrderWithNulls) {
  Task open{"id-1", "Plan trip", 2, "2025-03-14", std::nullopt, "open", std::nullopt, 1000, 3};
  Task done{"id-2", "Ship", 0, std::nullopt, 30, "done", 2000, 500, 0};
  EXPECT_EQ(to_json(open).dump(),
            R"({"id":"id-1","title":"Plan trip","importance":2,"dueDate":"2025-03-14",)"
            R"("estimateMinutes":null,"status":"open","completedAtMs":null,"createdAtMs":1000,)"
            R"("postponedCount":3,"repeat":null})");
  TaskLists lists{{open}, {done}};
  OrderedJson json = to_json(lists);
  // "open" must come before "done", which only ordered JSON keeps.
  EXPECT_EQ(json.begin().key(), "open");
  EXPECT_EQ(json["done"][0]["completedAtMs"], 2000);
  EXPECT_EQ(json["done"][0]["dueDate"], nullptr);
  // Empty lists are written as empty arrays, never as null.
  EXPECT_EQ(to_json(TaskLists{}).dump(), R"({"open":[],"done":[]})");
}

using TaskReadsTest = testing::StoreTest;

// Rows as another client may leave them: a done task, a deleted one, a repeat rule whose
// interval belongs only to "days", and a withdrawn rule.
TEST_F(TaskReadsTest, FieldsOfLiveTasksAndTheIdsOfAll) {
  // Rows are inserted with raw SQL, bypassing the store's own writes: 'b' is done, 'c' carries
  // deleted_at 5, and 'a' and 'e' are live.
  exec(
      "INSERT INTO task (id, title, importance, due_date, estimate_minutes, status, created_at, "
      "updated_at, deleted_at, device_id) VALUES "
      "('a', 'Tea', 2, '2026-03-10', 15, 'open', 1, 1, NULL, 'd'), "
      "('b', 'Call', 1, NULL, NULL, 'done', 1, 1, NULL, 'd'), "
      "('c', 'Gone', 1, NULL, NULL, 'open', 1, 1, 5, 'd'), "
      "('e', 'Walk', 0, NULL, NULL, 'open', 1, 1, NULL, 'd')");
  // The weekly rule of 'b' carries an interval of 9, which the read below drops, and the rule of
  // 'e' carries deleted_at 4, so 'e' reads with no repeat.
  exec(
      "INSERT INTO task_repeat (task_id, rule, interval_days, created_at, updated_at, "
      "deleted_at, device_id) VALUES ('a', 'days', 3, 1, 1, NULL, 'd'), "
      "('b', 'weekly', 9, 1, 1, NULL, 'd'), ('e', 'daily', NULL, 1, 1, 4, 'd')");

  // all_task_ids also returns done and deleted tasks. The ids are sorted before comparing, so the
  // test does not depend on the order the query returns.
  auto ids = all_task_ids(store());
  ASSERT_TRUE(ids);
  std::sort(ids->begin(), ids->end());
  EXPECT_EQ(*ids, (std::vector<std::string>{"a", "b", "c", "e"}));

  struct Case {
    const char* id;
    std::optional<NewTask> fields;
  };
  // A deleted task and an unknown id both give a successful result holding no fields, not an
  // error.
  const Case cases[] = {
      {"a", NewTask{"Tea", 2, "2026-03-10", 15, RepeatRule{RepeatKind::kEveryDays, 3}}},
      {"b", NewTask{"Call", 1, std::nullopt, std::nullopt,
                    RepeatRule{RepeatKind::kWeekly, std::nullopt}}},
      {"c", std::nullopt},
      {"e", NewTask{"Walk", 0, std::nullopt, std::nullopt, std::nullopt}},
      {"missing", std::nullopt},
  };
  for (const Case& c : cases) {
    auto fields = task_fields(store(), c.id);
    ASSERT_TRUE(fields) << c.id;
    ASSERT_EQ(fields->has_value(), c.fields.has_value()) << c.id;
    if (!c.fields) continue;
    // The outer Result succeeded and the inner optional holds a value, so the double dereference
    // is valid here.
    const NewTask& got = **fields;
    EXPECT_EQ(got.title, c.fields->title) << c.id;
    EXPECT_EQ(got.importance, c.fields->importance) << c.id;
    EXPECT_EQ(got.due_date, c.fields->due_date) << c.id;
    EXPECT_EQ(got.estimate_minutes, c.fields->estimate_minutes) << c.id;
    EXPECT_EQ(got.repeat, c.fields->repeat) << c.id;
  }
}

}  // namespace
}  // namespace kestro
