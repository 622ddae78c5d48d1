/*
 * Tests the engine that picks a next action: task scoring, how task suggestions get their detail,
 * minutes and reason, ordering against movement, health, good-deed and break candidates,
 * suppression, quiet hours, rest and plan fallbacks, choosing a primary and its alternatives, JSON
 * output, and loading the context from the store. Most tests build a RecommendationContext in
 * memory with the helpers below, change a field or two, run next_action and compare the suggestion
 * keys in order. The LoadContext fixture instead fills a test store with SQL and checks what
 * load_context reads back for a fixed clock.
 */
#include "core/engine/recommend.h"

#include <limits>

#include <gtest/gtest.h>

#include "core/engine/respond.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::clock_at;
using testing::StoreTest;

// 2025-03-10 is a Monday. Quiet hours are the defaults, 22:00 to 07:00.
constexpr const char* kToday = "2025-03-10";
// Start of the test day in epoch milliseconds; every context sets now to this plus minute *
// kMsPerMinute, and dates like yesterday are reached by subtracting whole days.
const EpochMs kMidnight = 20157 * kMsPerDay;
// Largest int64, used as an estimate so that summing due minutes would overflow unless the engine
// saturates.
constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();

// Arguments follow the order id, due date, estimate, importance, times postponed, creation time.
// Importance defaults to 1, which the score tests show adds nothing, and every task not given a
// creation time shares kMidnight, so such tasks tie on age.
OpenTask task(std::string id, std::optional<std::string> due = std::nullopt,
              std::optional<std::int64_t> estimate = std::nullopt, std::int64_t importance = 1,
              std::int64_t postponed = 0, EpochMs created = kMidnight) {
  return {id, "Title " + id, importance, std::move(due), estimate, created, postponed};
}

// The parameter order (key, minutes, task id) differs from the member order used in the braces,
// where task_id comes before key.
Win win(std::string slot, std::string state, std::string type,
        std::optional<std::string> key = std::nullopt, std::optional<std::int64_t> minutes = {},
        std::optional<std::string> task_id = {}) {
  return {std::move(slot),    std::move(state), std::move(type),
          std::move(task_id), std::move(key),   minutes};
}

// A day at `minute` whose wins offer nothing but their task slot: the health and good wins
// have no action key, so only tasks (and the plan or a break) become candidates.
RecommendationContext context(int minute = 600, std::vector<OpenTask> tasks = {}) {
  RecommendationContext ctx;
  ctx.today = kToday;
  ctx.minute_of_day = minute;
  ctx.now = kMidnight + minute * kMsPerMinute;
  ctx.tasks = std::move(tasks);
  // Tests reach these by index: wins[0] is the task slot, wins[1] health, wins[2] good. The task
  // win has no task id, so no task counts as the main task unless a test sets one.
  ctx.wins = {win("task", "open", "empty"), win("health", "open", "health"),
              win("good", "open", "good")};
  return ctx;
}

// The kind is the key up to its first colon, mirroring how the loader test stores kind beside
// rec_key.
RecentResponse response(std::string key, std::string type, EpochMs at,
                        std::optional<EpochMs> until) {
  std::string kind = key.substr(0, key.find(':'));
  return {std::move(key), std::move(kind), std::move(type), at, until};
}

// Primary first, then alternatives in their given order, so one vector comparison checks both the
// choice and the ranking.
std::vector<std::string> keys(const NextAction& next) {
  std::vector<std::string> out{next.primary.key};
  for (const Suggestion& s : next.alternatives) out.push_back(s.key);
  return out;
}

// Returns a pointer into next, valid only while that NextAction lives; tests that pass
// next_action(ctx) directly use the result within the same full expression.
const Suggestion* find(const NextAction& next, const std::string& key) {
  if (next.primary.key == key) return &next.primary;
  for (const Suggestion& s : next.alternatives) {
    if (s.key == key) return &s;
  }
  return nullptr;
}

// ---- Task suggestions: detail, minutes, reason ------------------------------------------

struct TaskCase {
  const char* name;
  std::vector<OpenTask> tasks;  // the first is the one examined
  // Minutes the user says they have; none means the available-time rules are skipped.
  std::optional<std::int64_t> available;
  int minute;
  const char* detail;
  // Expected minutes on the suggestion; when set they are also expected as the "minutes" param.
  std::optional<std::int64_t> minutes;
  const char* reason;
  OrderedJson extra_params;  // besides title and minutes
};

// Each case checks one task suggestion against the rule tables. Worked from the rows: an estimate
// of 45 with 30 available is timeboxed to 25, with 3 available the timebox is raised to 5, and
// with nothing available an estimate of 30 is timeboxed to 10 while 29 is shown as is. A due date
// seven days out still gives dueSoon and keeps a quick task "quick", eight days out does not.
TEST(TaskSuggestion, DetailMinutesAndReasonFollowTheFirstRuleThatApplies) {
  using J = OrderedJson;
  // Named empty optional so rows can leave available or minutes unset with an lvalue.
  const std::optional<std::int64_t> none;
  // Rows appear in table order; the first matching detail rule and the first matching reason rule
  // win, so moving a row can hide which rule a change broke.
  const TaskCase cases[] = {
      // Detail rules, in table order.
      {"overdue shows no minutes",
       {task("a", "2025-03-09", 20)},
       none,
       600,
       "next.task.detail.overdue",
       none,
       "next.reason.overdue.yesterday",
       J::object()},
      {"postponed three times asks for a start",
       {task("a", {}, 40, 1, 3)},
       none,
       600,
       "next.task.detail.start",
       5,
       "next.reason.postponed",
       {{"times", 3}}},
      {"estimate above available is timeboxed",
       {task("a", {}, 45)},
       30,
       600,
       "next.task.detail.timebox",
       25,
       "next.reason.best",
       J::object()},
      {"timebox clamps to 5",
       {task("a", {}, 45)},
       3,
       600,
       "next.task.detail.timebox",
       5,
       "next.reason.best",
       J::object()},
      {"without available an estimate of 30 is timeboxed",
       {task("a", {}, 30)},
       none,
       600,
       "next.task.detail.timebox",
       10,
       "next.reason.best",
       J::object()},
      {"without available 29 is shown",
       {task("a", {}, 29)},
       none,
       600,
       "next.task.detail.estimate",
       29,
       "next.reason.best",
       J::object()},
      {"estimate that fits",
       {task("a", {}, 20)},
       30,
       600,
       "next.task.detail.estimate",
       20,
       "next.reason.fits",
       {{"available", 30}}},
      {"one quick task is quick",
       {task("a", {}, 5)},
       none,
       600,
       "next.task.detail.quick",
       5,
       "next.reason.best",
       J::object()},
      {"two quick tasks: the smallest",
       {task("a", {}, 5), task("b", {}, 10)},
       none,
       600,
       "next.task.detail.smallest",
       5,
       "next.reason.quickest",
       {{"count", 2}}},
      {"the larger quick one is not the quickest",
       {task("b", {}, 10, 1, 0, kMidnight + 1), task("a", {}, 5)},
       none,
       600,
       "next.task.detail.smallest",
       10,
       "next.reason.best",
       {{"count", 2}}},
      {"quick but important",
       {task("a", {}, 5, 2), task("b", {}, 10)},
       none,
       600,
       "next.task.detail.quick",
       5,
       "next.reason.important",
       J::object()},
      {"quick but due within a week",
       {task("a", "2025-03-17", 5), task("b", {}, 10)},
       none,
       600,
       "next.task.detail.quick",
       5,
       "next.reason.dueSoon",
       {{"days", 7}}},
      {"quick and due in eight days",
       {task("a", "2025-03-18", 5), task("b", {}, 10)},
       none,
       600,
       "next.task.detail.smallest",
       5,
       "next.reason.quickest",
       {{"count", 2}}},
      {"undated and important is timeboxed",
       {task("a", {}, {}, 2)},
       60,
       600,
       "next.task.detail.timebox",
       25,
       "next.reason.important",
       J::object()},
      {"no estimate",
       {task("a")},
       none,
       600,
       "next.task.detail.none",
       none,
       "next.reason.best",
       J::object()},
      // Reason rules, in table order.
      {"overloaded: due work exceeds the minutes left",
       {task("a", "2025-03-09", 20), task("b", kToday, 280)},
       none,
       1200,
       "next.task.detail.overdue",
       none,
       "next.reason.overloaded",
       {{"dueMinutes", 300}}},
      {"not overloaded when it fits",
       {task("a", "2025-03-09", 20), task("b", kToday, 40)},
       none,
       1200,
       "next.task.detail.overdue",
       none,
       "next.reason.overdue.yesterday",
       J::object()},
      {"estimates of another client cannot overflow the due minutes",
       {task("a", "2025-03-09", kHuge), task("b", kToday, kHuge)},
       none,
       600,
       "next.task.detail.overdue",
       none,
       "next.reason.overloaded",
       {{"dueMinutes", kHuge}}},
      {"overdue by days",
       {task("a", "2025-03-07")},
       none,
       600,
       "next.task.detail.overdue",
       none,
       "next.reason.overdue.days",
       {{"days", 3}}},
      {"due today",
       {task("a", kToday)},
       none,
       600,
       "next.task.detail.none",
       none,
       "next.reason.dueToday",
       J::object()},
      {"due tomorrow",
       {task("a", "2025-03-11")},
       none,
       600,
       "next.task.detail.none",
       none,
       "next.reason.dueTomorrow",
       J::object()},
      {"due in two days",
       {task("a", "2025-03-12")},
       none,
       600,
       "next.task.detail.none",
       none,
       "next.reason.dueSoon",
       {{"days", 2}}},
      {"far due date, postponed twice",
       {task("a", "2025-03-18", {}, 1, 2)},
       none,
       600,
       "next.task.detail.none",
       none,
       "next.reason.postponed",
       {{"times", 2}}},
      {"malformed due date counts as none",
       {task("a", "2025-02-30")},
       none,
       600,
       "next.task.detail.none",
       none,
       "next.reason.best",
       J::object()},
      {"oldest of several",
       {task("a", {}, {}, 1, 0, 1), task("b", {}, {}, 1, 0, 2)},
       none,
       600,
       "next.task.detail.none",
       none,
       "next.reason.oldest",
       J::object()},
      {"neither quickest nor oldest",
       {task("b", {}, {}, 1, 0, 2), task("a", {}, {}, 1, 0, 1)},
       none,
       600,
       "next.task.detail.none",
       none,
       "next.reason.best",
       J::object()},
  };
  // The task under test is always the first in the row; other tasks only exist to change counts,
  // quickest, oldest or due minutes.
  for (const TaskCase& c : cases) {
    RecommendationContext ctx = context(c.minute, c.tasks);
    // context() leaves available empty, so it is set per case, including to none.
    ctx.available = c.available;
    NextAction next = next_action(ctx);
    // Task suggestion keys are "task:" plus the id; find also searches alternatives because the
    // examined task need not rank first.
    const Suggestion* s = find(next, "task:" + c.tasks.front().id);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->kind, "task") << c.name;
    EXPECT_EQ(s->task_id, c.tasks.front().id) << c.name;
    EXPECT_EQ(s->headline_key, "next.task.headline") << c.name;
    EXPECT_EQ(s->detail_key, c.detail) << c.name;
    EXPECT_EQ(s->minutes, c.minutes) << c.name;
    EXPECT_EQ(s->reason_key, c.reason) << c.name;
    // Expected params: the title always, minutes only when the row expects them, then the row's
    // extra params such as count, days, times or dueMinutes.
    OrderedJson params = {{"title", c.tasks.front().title}};
    if (c.minutes) params["minutes"] = *c.minutes;
    for (const auto& [name, value] : c.extra_params.items()) params[name] = value;
    EXPECT_EQ(s->params, params) << c.name << ": " << s->params.dump();
  }
}

// The main task is the one named by an open task win. Importance 2 outranks the mainTask reason;
// with the win done, task a falls back to oldest because both tasks share the default creation
// time and a is listed first.
TEST(TaskSuggestion, MainTaskReasonComesAfterImportance) {
  RecommendationContext ctx = context(600, {task("a"), task("b", {}, {}, 2)});
  // Makes task a the main task; the win's type must be "task" for its task_id to matter here.
  ctx.wins[0] = win("task", "open", "task", {}, {}, "a");
  NextAction next = next_action(ctx);
  EXPECT_EQ(find(next, "task:a")->reason_key, "next.reason.mainTask");
  // Switching the main task to b, which has importance 2, shows the importance reason takes
  // precedence.
  ctx.wins[0].task_id = "b";
  EXPECT_EQ(find(next_action(ctx), "task:b")->reason_key, "next.reason.important");
  // A task win that is done has no main task.
  ctx.wins[0] = win("task", "done", "task", {}, {}, "a");
  EXPECT_EQ(find(next_action(ctx), "task:a")->reason_key, "next.reason.oldest");
}

// ---- Scores --------------------------------------------------------------------------------

TEST(TaskScore, AddsMainTaskTimeOfDayAndAvailableTerms) {
  // Expected totals read off the rows: main task adds 25 (105 for one due today), due today 80,
  // overdue 90, due tomorrow 55, a 10-minute task at or after 18:00 adds 4, a 30-minute task adds
  // 6 before noon and loses 6 in the evening, fitting the available minutes adds 8, and being too
  // long costs 20 unless the task is due today or overdue. The last row also shows importance 2
  // adds 30 and one postponement adds 4.
  struct Case {
    const char* name;
    OpenTask task;
    int minute;
    std::optional<std::int64_t> available;
    bool main;
    std::int64_t expected;
  } cases[] = {
      {"plain", task("a"), 600, {}, false, 0},
      {"main task", task("a", kToday), 600, {}, true, 105},
      {"short task in the evening", task("a", {}, 10), 1080, {}, false, 4},
      {"short task before evening", task("a", {}, 10), 1079, {}, false, 0},
      {"long task in the morning", task("a", {}, 30), 300, {}, false, 6},
      {"long task at 11:59", task("a", {}, 30), 719, {}, false, 6},
      {"long task at noon", task("a", {}, 30), 720, {}, false, 0},
      {"long task in the evening", task("a", {}, 30), 1080, {}, false, -6},
      {"middling task in the evening", task("a", {}, 20), 1200, {}, false, 0},
      {"fits the available minutes", task("a", {}, 20), 800, 20, false, 8},
      {"too long for the available minutes", task("a", {}, 45), 800, 30, false, -20},
      {"too long but due today", task("a", kToday, 45), 800, 30, false, 80},
      {"too long but overdue", task("a", "2025-03-09", 45), 800, 30, false, 90},
      {"too long and due tomorrow", task("a", "2025-03-11", 45), 800, 30, false, 35},
      {"available without estimate", task("a"), 600, 10, false, 0},
      {"everything", task("a", "2025-03-11", 30, 2, 1), 400, 60, true, 55 + 30 + 4 + 25 + 6 + 8},
  };
  // Only the context's minute, available time and main-task win vary; the task is scored directly,
  // not through next_action.
  for (const auto& c : cases) {
    RecommendationContext ctx = context(c.minute);
    ctx.available = c.available;
    // A task win carrying the case's task id marks it as the main task.
    if (c.main) ctx.wins[0] = win("task", "open", "task", {}, {}, c.task.id);
    EXPECT_EQ(task_score(ctx, c.task), c.expected) << c.name;
  }
}

// Scores of the other kinds show in the order against a task of known score.
TEST(Ordering, OtherKindsScoreAgainstTasks) {
  // A task due in two days scores 30; a task due in four days 12.
  const OpenTask in2 = task("t", "2025-03-12");
  // Tasks t use the default importance and no estimate, so only the due date drives their score.
  const OpenTask in4 = task("t", "2025-03-14");
  struct Case {
    const char* name;
    OpenTask task;
    int minute;
    Win health;
    Win good;
    std::vector<RecentResponse> responses;
    std::int64_t weekly_goal;
    std::vector<std::string> expected;
  } cases[] = {
      {"movement that must happen scores 40",
       in2,
       600,
       win("health", "open", "move", "run", 20),
       win("good", "done", "good", "thank"),
       {},
       7,
       {"move:2025-03-10", "task:t"}},
      {"movement by rhythm scores 25",
       in2,
       600,
       win("health", "open", "move", "run", 20),
       win("good", "done", "good", "thank"),
       {},
       3,
       {"task:t", "move:2025-03-10"}},
      {"afternoon movement ties at 30: the task comes first (kind order)",
       in2,
       800,
       win("health", "open", "move", "run", 20),
       win("good", "done", "good", "thank"),
       {},
       3,
       {"task:t", "move:2025-03-10"}},
      {"dismissing movement costs 5",
       in2,
       600,
       win("health", "open", "move", "run", 20),
       win("good", "done", "good", "thank"),
       {response("move:2025-03-09", "dismiss", kMidnight - kMsPerDay, kMidnight)},
       7,
       {"move:2025-03-10", "task:t"}},
      {"health scores 15",
       in4,
       600,
       win("health", "open", "health", "water"),
       win("good", "done", "good", "thank"),
       {},
       3,
       {"health:2025-03-10", "task:t"}},
      {"two health dismissals take it to 5",
       in4,
       600,
       win("health", "open", "health", "water"),
       win("good", "done", "good", "thank"),
       {response("health:2025-03-08", "dismiss", kMidnight - 2 * kMsPerDay, kMidnight - kMsPerDay),
        response("health:2025-03-09", "dismiss", kMidnight - kMsPerDay, kMidnight)},
       3,
       {"task:t", "health:2025-03-10"}},
      {"no more than three dismissals count: 24 - 15 beats a task of 8",
       task("t", {}, {}, 1, 2),
       800,
       win("health", "done", "health", "water"),
       win("good", "open", "good", "thank"),
       {response("good:2025-03-05", "dismiss", kMidnight - 5 * kMsPerDay, kMidnight),
        response("good:2025-03-06", "dismiss", kMidnight - 4 * kMsPerDay, kMidnight),
        response("good:2025-03-07", "dismiss", kMidnight - 3 * kMsPerDay, kMidnight),
        response("good:2025-03-08", "dismiss", kMidnight - 2 * kMsPerDay, kMidnight)},
       3,
       {"good:2025-03-10", "task:t"}},
      {"good deed before noon scores 18",
       in4,
       600,
       win("health", "done", "health", "water"),
       win("good", "open", "good", "thank"),
       {},
       3,
       {"good:2025-03-10", "task:t"}},
      {"good deed ties a task at 24 after noon: the task comes first",
       task("t", "2025-03-12", {}, 0, 1),
       800,
       win("health", "done", "health", "water"),
       win("good", "open", "good", "thank"),
       {},
       3,
       {"task:t", "good:2025-03-10"}},
      {"a skipped good deed is no candidate",
       in4,
       600,
       win("health", "done", "health", "water"),
       win("good", "skipped", "good", "thank"),
       {},
       3,
       {"task:t"}},
  };
  // The task is the only task in the context, and task win stays open and empty, so just the
  // health, good and task candidates compete.
  for (const auto& c : cases) {
    RecommendationContext ctx = context(c.minute, {c.task});
    // Health and good wins replace the default key-less ones, which is what turns them into
    // candidates.
    ctx.wins[1] = c.health;
    ctx.wins[2] = c.good;
    ctx.recent_responses = c.responses;
    ctx.weekly_goal = c.weekly_goal;
    EXPECT_EQ(keys(next_action(ctx)), c.expected) << c.name;
  }
}

// The task win is done with another task's id, so task t gets no main-task bonus and no plan
// candidate shows up.
TEST(Ordering, AfternoonMovementGetsFivePoints) {
  // The task scores 55 - 10 - 20 + 4 = 29; movement by rhythm 25 + 5 = 30.
  RecommendationContext ctx = context(800, {task("t", "2025-03-11", 45, 0, 1)});
  ctx.available = 30;
  ctx.wins = {win("task", "done", "task", {}, {}, "x"), win("health", "open", "move", "run", 20),
              win("good", "done", "good")};
  EXPECT_EQ(keys(next_action(ctx)), (std::vector<std::string>{"move:2025-03-10", "task:t"}));
}

// Each case builds equal-scoring tasks and shows the tie-breaks in turn: earlier due date, dated
// before undated, smaller estimate, any estimate before none, older creation, then the id compared
// by bytes, where "B" sorts before "a".
TEST(Ordering, EqualTasksFollowTheTaskOrder) {
  struct Case {
    const char* name;
    std::vector<OpenTask> tasks;  // in the order the store returned them
    std::vector<std::string> expected;
  } cases[] = {
      {"earlier due date first",
       {task("b", "2025-03-13"), task("a", "2025-03-12")},
       {"task:a", "task:b"}},
      {"dated before undated at equal score",
       {task("b", {}, {}, 1, 0, kMidnight - 2'592'000'000), task("a", "2025-03-18", {}, 1, 2)},
       {"task:a", "task:b"}},
      {"then the smaller estimate",
       {task("b", kToday, 50), task("a", kToday, 45)},
       {"task:a", "task:b"}},
      {"an estimate before none", {task("b", kToday), task("a", kToday, 90)}, {"task:a", "task:b"}},
      {"then the older",
       {task("b", kToday, {}, 1, 0, 2), task("a", kToday, {}, 1, 0, 1)},
       {"task:a", "task:b"}},
      {"then the id by bytes",
       {task("b", kToday), task("B", kToday), task("a", kToday)},
       {"task:B", "task:a", "task:b"}},
  };
  // Tasks are listed in reverse of the expected order so that the store's order alone cannot
  // produce the result.
  for (const auto& c : cases) {
    EXPECT_EQ(keys(next_action(context(600, c.tasks))), c.expected) << c.name;
  }
}

// ---- Suppression and quiet hours ------------------------------------------------------------

TEST(Suppression, AnyResponseWithAFutureUntilHidesItsKey) {
  // Task a is due today so it would lead; all three have responses with different types to show
  // the type does not matter.
  RecommendationContext ctx = context(600, {task("a", kToday), task("b"), task("c")});
  ctx.recent_responses = {
      response("task:a", "postpone", ctx.now - 1000, ctx.now + 1),
      response("task:b", "dismiss", ctx.now - 1000, ctx.now),  // ended just now
      response("task:c", "replace", ctx.now - 1000, std::nullopt),
  };
  // Only a postpone whose until lies strictly after now hides its key; until equal to now, or no
  // until, leaves the task shown.
  EXPECT_EQ(keys(next_action(ctx)), (std::vector<std::string>{"task:b", "task:c"}));
}

// Both 23:00 and 01:40 fall inside the default quiet hours. At night only a task due today or an
// overdue task with importance 2 is offered; otherwise the answer is rest:night, or rest:done when
// all wins are settled.
TEST(QuietHours, OnlyDueWorkPassesAtNight) {
  struct Case {
    const char* name;
    std::vector<OpenTask> tasks;
    const char* win_state;  // of all three wins
    std::vector<std::string> expected;
  } cases[] = {
      {"undated tasks with a win open: night",
       {task("a"), task("b", "2025-03-11")},
       "open",
       {"rest:night"}},
      {"a task due today passes", {task("a"), task("b", kToday)}, "open", {"task:b"}},
      {"overdue and important passes, overdue and normal does not",
       {task("a", "2025-03-09", {}, 2), task("b", "2025-03-09")},
       "open",
       {"task:a"}},
      {"all wins settled: done", {task("a")}, "done", {"rest:done"}},
      {"no plan, no break at night even when earned", {}, "open", {"rest:night"}},
  };
  // One minute before midnight and one after it, so both sides of a window that wraps midnight are
  // checked.
  for (int minute : {1380, 100}) {
    for (const auto& c : cases) {
      RecommendationContext ctx = context(minute, c.tasks);
      // Setting every win to the same state lets one field decide between night and settled days.
      for (Win& w : ctx.wins) w.state = c.win_state;
      // Three completions just now would earn a break by day; here they prove night suppresses
      // breaks and the plan.
      ctx.recent_completions = {ctx.now - 1, ctx.now - 2, ctx.now - 3};
      EXPECT_EQ(keys(next_action(ctx)), c.expected) << c.name << " at " << minute;
    }
  }
}

// Equal quiet start and end turn quiet hours off, so a late hour behaves like the day and an empty
// settled-task day ends in rest:clear.
TEST(QuietHours, WithoutQuietHoursNothingIsNight) {
  RecommendationContext ctx = context(1380, {task("a")});
  ctx.quiet_start = ctx.quiet_end = 0;
  EXPECT_EQ(keys(next_action(ctx)), (std::vector<std::string>{"task:a"}));
  ctx.tasks.clear();
  ctx.wins[0].state = "done";
  EXPECT_EQ(next_action(ctx).primary.key, "rest:clear");
}

// ---- Plan, movement and break candidates ---------------------------------------------------

TEST(PlanCandidate, OffersToAddATaskWhenThereIsNone) {
  // No tasks and key-less health and good wins, so the plan suggestion stands alone with no
  // alternatives.
  RecommendationContext ctx = context(600);
  NextAction next = next_action(ctx);
  // The plan suggestion has no task id, no detail params and no minutes.
  EXPECT_EQ(next.primary,
            (Suggestion{"plan:add", "plan", std::nullopt, "next.plan.headline", "next.plan.detail",
                        "next.reason.plan", OrderedJson::object(), std::nullopt}));
  EXPECT_TRUE(next.alternatives.empty());

  // "plan" cannot be switched off; a higher break comes first.
  ctx.disabled_kinds = {"plan"};
  ctx.recent_completions = {ctx.now, ctx.now - 60'000, ctx.now - 5'400'000};
  EXPECT_EQ(keys(next_action(ctx)), (std::vector<std::string>{"break:2025-03-10", "plan:add"}));

  ctx.recent_completions.clear();
  // Dismissing plan:add for an hour leaves nothing to offer, so the result is rest:clear.
  ctx.recent_responses = {response("plan:add", "dismiss", ctx.now - 1, ctx.now + kMsPerHour)};
  EXPECT_EQ(keys(next_action(ctx)), (std::vector<std::string>{"rest:clear"}));

  // Suppressed tasks still count as tasks.
  ctx.recent_responses = {response("task:a", "dismiss", ctx.now - 1, ctx.now + kMsPerHour)};
  ctx.tasks = {task("a")};
  EXPECT_EQ(keys(next_action(ctx)), (std::vector<std::string>{"rest:clear"}));
}

// Checks the movement suggestion built from the health win: its action key, minutes, and reason.
// Minutes come from the win (15 if the win has none), are cut to the available minutes, and never
// go below 5. The afterWork reason needs two task completions, the older at most 7,200,000 ms ago;
// one ms more gives rhythm.
TEST(MovementCandidate, NamesTheActivityAndItsMinutes) {
  struct Case {
    const char* name;
    Win health;
    std::optional<std::int64_t> available;
    int minute;
    std::vector<EpochMs> task_completions_ago;
    std::optional<Suggestion> expected;
  } cases[] = {
      {"win's activity and minutes",
       win("health", "open", "move", "run", 20),
       {},
       600,
       {},
       Suggestion{"move:2025-03-10",
                  "move",
                  {},
                  "activity.run.action",
                  "next.move.detail",
                  "next.reason.move.rhythm",
                  {{"minutes", 20}},
                  20}},
      {"fallbacks: walk for 15 minutes",
       win("health", "open", "move"),
       {},
       600,
       {},
       Suggestion{"move:2025-03-10",
                  "move",
                  {},
                  "activity.walk.action",
                  "next.move.detail",
                  "next.reason.move.rhythm",
                  {{"minutes", 15}},
                  15}},
      {"limited by the available minutes",
       win("health", "open", "move", "run", 20),
       10,
       600,
       {},
       Suggestion{"move:2025-03-10",
                  "move",
                  {},
                  "activity.run.action",
                  "next.move.detail",
                  "next.reason.move.rhythm",
                  {{"minutes", 10}},
                  10}},
      {"but never below 5",
       win("health", "open", "move", "run", 20),
       3,
       600,
       {},
       Suggestion{"move:2025-03-10",
                  "move",
                  {},
                  "activity.run.action",
                  "next.move.detail",
                  "next.reason.move.rhythm",
                  {{"minutes", 5}},
                  5}},
      {"after two tasks in two hours",
       win("health", "open", "move", "run", 20),
       {},
       600,
       {7'200'000, 0},
       Suggestion{"move:2025-03-10",
                  "move",
                  {},
                  "activity.run.action",
                  "next.move.detail",
                  "next.reason.move.afterWork",
                  {{"minutes", 20}},
                  20}},
      {"one of them too long ago",
       win("health", "open", "move", "run", 20),
       {},
       600,
       {7'200'001, 0},
       Suggestion{"move:2025-03-10",
                  "move",
                  {},
                  "activity.run.action",
                  "next.move.detail",
                  "next.reason.move.rhythm",
                  {{"minutes", 20}},
                  20}},
      {"an hour before quiet hours is enough",
       win("health", "open", "move", "run", 20),
       {},
       1260,
       {},
       Suggestion{"move:2025-03-10",
                  "move",
                  {},
                  "activity.run.action",
                  "next.move.detail",
                  "next.reason.move.rhythm",
                  {{"minutes", 20}},
                  20}},
      {"less than an hour is not", win("health", "open", "move", "run", 20), {}, 1261, {}, {}},
      {"a health win is not movement", win("health", "open", "health", "water"), {}, 600, {}, {}},
      {"a done movement win", win("health", "done", "move", "run", 20), {}, 600, {}, {}},
  };
  // Each case uses the default weekly goal, under which the reason is rhythm, not fits.
  for (const auto& c : cases) {
    RecommendationContext ctx = context(c.minute);
    // The task and good wins are done and the task win names another id, so only movement and
    // task-free fallbacks remain.
    ctx.wins = {win("task", "done", "task", {}, {}, "x"), c.health, win("good", "done", "good")};
    ctx.available = c.available;
    // Completions are stored as offsets before now so the two-hour boundary is exact.
    for (EpochMs ago : c.task_completions_ago) ctx.recent_task_completions.push_back(ctx.now - ago);
    NextAction next = next_action(ctx);
    const Suggestion* s = find(next, "move:2025-03-10");
    if (!c.expected) {
      EXPECT_EQ(s, nullptr) << c.name;
    } else {
      ASSERT_NE(s, nullptr) << c.name;
      EXPECT_EQ(*s, *c.expected) << c.name << ": " << to_json(*s).dump();
    }
  }
}

// With a weekly goal of 7 the reason becomes fits; disabling "move" or a replace response with a
// future until removes the candidate.
TEST(MovementCandidate, MustDayReasonAndSwitchingOff) {
  RecommendationContext ctx = context(600);
  ctx.wins = {win("task", "done", "task", {}, {}, "x"), win("health", "open", "move", "run", 20),
              win("good", "done", "good")};
  ctx.weekly_goal = 7;  // Monday, seven days left, seven sessions needed
  EXPECT_EQ(find(next_action(ctx), "move:2025-03-10")->reason_key, "next.reason.move.fits");
  ctx.disabled_kinds = {"move"};
  EXPECT_EQ(find(next_action(ctx), "move:2025-03-10"), nullptr);
  ctx.disabled_kinds.clear();
  // A replace with until one ms after now is enough to suppress the key for this call.
  ctx.recent_responses = {response("move:2025-03-10", "replace", ctx.now - 1, ctx.now + 1)};
  EXPECT_EQ(find(next_action(ctx), "move:2025-03-10"), nullptr);
}

// Completions count when they fall within 5,400,000 ms of now; the one 1 ms older is dropped,
// giving a count of 3 and a break as primary ahead of task a.
TEST(BreakCandidate, CountsCompletionsSinceTheLastBreak) {
  RecommendationContext ctx = context(600, {task("a")});
  const EpochMs now = ctx.now;
  // Order is mixed on purpose: counting must not depend on completions being sorted.
  ctx.recent_completions = {now - 5'400'000, now - 3'000'000, now - 10, now - 5'400'001};
  NextAction next = next_action(ctx);
  EXPECT_EQ(next.primary, (Suggestion{"break:2025-03-10",
                                      "break",
                                      std::nullopt,
                                      "next.break.headline",
                                      "next.break.detail",
                                      "next.reason.break",
                                      {{"count", 3}},
                                      std::nullopt}));

  // With last_break at now - 5,400,000, only two completions are after it, and the test shows two
  // do not yield a break.
  ctx.last_break = now - 5'400'000;  // completions at that instant are not after it
  EXPECT_EQ(find(next_action(ctx), "break:2025-03-10"), nullptr);
  ctx.last_break = now - 5'400'001;
  EXPECT_NE(find(next_action(ctx), "break:2025-03-10"), nullptr);

  ctx.disabled_kinds = {"break"};
  EXPECT_EQ(find(next_action(ctx), "break:2025-03-10"), nullptr);
}

// ---- Primary and alternatives --------------------------------------------------------------

TEST(Primary, SettledDaysRestUnlessSomethingIsDue) {
  // All three wins done makes the day settled; task b is due tomorrow and task a undated.
  RecommendationContext ctx = context(600, {task("a"), task("b", "2025-03-11")});
  for (Win& w : ctx.wins) w.state = "done";
  // The good win gets an action key so that it is a settled good deed, not a key-less one.
  ctx.wins[2] = win("good", "done", "good", "thank");
  NextAction next = next_action(ctx);
  EXPECT_EQ(next.primary, (Suggestion{"rest:done", "rest", std::nullopt, "next.rest.done.headline",
                                      "next.rest.done.detail", "next.reason.rest.done",
                                      OrderedJson::object(), std::nullopt}));
  // Rest leads, with the remaining tasks as alternatives ordered by score.
  EXPECT_EQ(keys(next), (std::vector<std::string>{"rest:done", "task:b", "task:a"}));

  // A task due today overrides rest and becomes primary.
  ctx.tasks.push_back(task("c", kToday));
  EXPECT_EQ(keys(next_action(ctx)), (std::vector<std::string>{"task:c", "task:b", "task:a"}));

  // Fewer than three wins is never settled.
  ctx.tasks.pop_back();
  // With only two wins the day is not settled, so the task due tomorrow leads.
  ctx.wins.pop_back();
  EXPECT_EQ(next_action(ctx).primary.key, "task:b");
}

// On an easy day the main task or a due task may lead, while other tasks only appear as
// alternatives. Without a light task the primary is rest:easy, the plan candidate is never
// offered, and a settled day with an overdue task still puts that task first.
TEST(Primary, EasyDayKeepsToLightWork) {
  struct Case {
    const char* name;
    std::vector<OpenTask> tasks;
    std::optional<std::string> main_task;
    const char* win_state;
    std::vector<std::string> expected;
  } cases[] = {
      {"the main task leads, other tasks only follow",
       {task("a", "2025-03-11", {}, 2), task("b"), task("c")},
       "b",
       "open",
       {"task:b", "task:a", "task:c"}},
      {"a due task is light",
       {task("a", "2025-03-11", {}, 2), task("d", kToday)},
       {},
       "open",
       {"task:d", "task:a"}},
      {"nothing light: rest",
       {task("a", "2025-03-11", {}, 2), task("b")},
       {},
       "open",
       {"rest:easy", "task:a", "task:b"}},
      {"no plan suggestion on an easy day", {}, {}, "open", {"rest:easy"}},
      {"settled with only undated tasks: rest",
       {task("b"), task("c")},
       "b",
       "done",
       {"rest:easy", "task:b", "task:c"}},
      {"settled but a task is due",
       {task("b"), task("d", "2025-03-09")},
       {},
       "done",
       {"task:d", "task:b"}},
  };
  for (const auto& c : cases) {
    RecommendationContext ctx = context(600, c.tasks);
    // easy_day_active is set directly here; the loader test shows it comes from an easy_day row
    // for today.
    ctx.easy_day_active = true;
    for (Win& w : ctx.wins) w.state = c.win_state;
    // Only when a main task is named is the task win replaced, keeping the case's state so settled
    // cases stay settled.
    if (c.main_task) ctx.wins[0] = win("task", c.win_state, "task", {}, {}, c.main_task);
    EXPECT_EQ(keys(next_action(ctx)), c.expected) << c.name;
  }
}

// Task a would outscore the good deed, yet on an easy day the open good deed leads; once skipped,
// rest:easy leads and the task follows.
TEST(Primary, EasyDayLightNonTasksLeadOverHeavyTasks) {
  RecommendationContext ctx = context(600, {task("a", "2025-03-11", {}, 2)});  // scores 85
  ctx.easy_day_active = true;
  ctx.wins[2] = win("good", "open", "good", "thank");
  EXPECT_EQ(keys(next_action(ctx)), (std::vector<std::string>{"good:2025-03-10", "task:a"}));
  ctx.wins[2].state = "skipped";
  EXPECT_EQ(keys(next_action(ctx)), (std::vector<std::string>{"rest:easy", "task:a"}));
}

// The first alternative goes to a kind other than the primary's even when tasks outrank it; with a
// non-task primary the second alternative avoids both earlier kinds when a third kind exists, else
// it takes the next entry.
TEST(Alternatives, SecondPlaceGoesToAnotherKind) {
  struct Case {
    const char* name;
    std::vector<OpenTask> tasks;
    bool settled;
    Win good;
    Win health;
    std::vector<std::string> expected;
  } cases[] = {
      // Seven tasks rank above the good deed (18), yet it takes the second place.
      {"a task primary: one task, then another kind",
       {task("a", kToday), task("b", kToday), task("c", kToday), task("d", kToday),
        task("e", kToday), task("f", kToday), task("g", kToday)},
       false,
       win("good", "open", "good", "thank"),
       win("health", "open", "health"),
       {"task:a", "task:b", "good:2025-03-10"}},
      {"only tasks: the next two",
       {task("a", kToday), task("b", kToday), task("c", kToday)},
       false,
       win("good", "open", "good"),
       win("health", "open", "health"),
       {"task:a", "task:b", "task:c"}},
      {"rest primary steers by the first alternative's kind",
       {task("a", "2025-03-11"), task("b", "2025-03-11")},
       true,
       win("good", "done", "good", "thank"),
       win("health", "done", "health", "water"),
       {"rest:done", "task:a", "task:b"}},
      {"settled with nothing left: rest alone",
       {},
       true,
       win("good", "done", "good", "thank"),
       win("health", "done", "health", "water"),
       {"rest:done"}},
      {"a non-task primary skips its own kind and the first alternative's",
       {task("a", "2025-03-14"), task("b", "2025-03-14")},
       false,
       win("good", "open", "good", "thank"),
       win("health", "open", "health", "water"),
       {"good:2025-03-10", "health:2025-03-10", "task:a"}},
      {"no third kind: the second entry",
       {task("a", "2025-03-14"), task("b", "2025-03-14")},
       false,
       win("good", "open", "good", "thank"),
       win("health", "open", "health"),
       {"good:2025-03-10", "task:a", "task:b"}},
  };
  for (const auto& c : cases) {
    RecommendationContext ctx = context(600, c.tasks);
    // The task win is done or open by the case; health and good come from the case and are placed
    // at indexes 1 and 2.
    ctx.wins = {win("task", c.settled ? "done" : "open", "task", {}, {}, "x"), c.health, c.good};
    EXPECT_EQ(keys(next_action(ctx)), c.expected) << c.name;
  }
}

// At 13:20 with three completions just now and all wins done, rest leads, then the break and the
// task due in four days.
TEST(Alternatives, RestPrimaryOffersTheBreakThenATask) {
  RecommendationContext ctx = context(800, {task("a", "2025-03-14")});  // task 12
  ctx.wins = {win("task", "done", "task", {}, {}, "x"), win("health", "done", "health", "water"),
              win("good", "done", "good", "thank")};
  // Identical timestamps still count as three separate completions.
  ctx.recent_completions = {ctx.now, ctx.now, ctx.now};
  // Everything settled: rest, then the break (70) and the task.
  EXPECT_EQ(keys(next_action(ctx)),
            (std::vector<std::string>{"rest:done", "break:2025-03-10", "task:a"}));
}

// ---- JSON --------------------------------------------------------------------------------

TEST(SuggestionJson, MembersInContractOrder) {
  // Members follow the aggregate order: key, kind, task id, headline key, detail key, reason key,
  // params, minutes.
  Suggestion s{"task:a",
               "task",
               "a",
               "next.task.headline",
               std::nullopt,
               "next.reason.best",
               {{"title", "Pay rent"}, {"minutes", 5}},
               5};
  // The JSON key order is fixed, absent optionals are written as null, and repeats and answers are
  // added even though the struct does not set them.
  EXPECT_EQ(to_json(s).dump(),
            R"({"key":"task:a","kind":"task","taskId":"a","headlineKey":"next.task.headline",)"
            R"("detailKey":null,"reasonKey":"next.reason.best",)"
            R"("params":{"title":"Pay rent","minutes":5},"minutes":5,"repeats":false,)"
            R"("answers":["complete","postpone","dismiss","replace"]})");
  // Clearing the task id, minutes and params checks that a NextAction wraps the primary and writes
  // an empty alternatives array.
  NextAction next{s, {}};
  next.primary.task_id.reset();
  next.primary.minutes.reset();
  next.primary.params = OrderedJson::object();
  EXPECT_EQ(to_json(next).dump(),
            R"({"primary":{"key":"task:a","kind":"task","taskId":null,)"
            R"("headlineKey":"next.task.headline","detailKey":null,)"
            R"("reasonKey":"next.reason.best","params":{},"minutes":null,"repeats":false,)"
            R"("answers":["complete","postpone","dismiss","replace"]},)"
            R"("alternatives":[]})");
}

// The answers are the kind's, whatever else the suggestion holds: the page and the terminal
// offer exactly these.
TEST(SuggestionJson, CarriesTheAnswersOfItsKind) {
  // Five kinds take all four answers, rest takes none and plan only dismiss.
  const char* const all = R"(["complete","postpone","dismiss","replace"])";
  const std::pair<const char*, const char*> cases[] = {
      {"task", all},
      {"move", all},
      {"health", all},
      {"good", all},
      {"break", all},
      {"rest", "[]"},
      {"plan", R"(["dismiss"])"},
  };
  // A default suggestion with only its kind set shows the answers depend on nothing else.
  for (const auto& [kind, answers] : cases) {
    Suggestion s;
    s.kind = kind;
    EXPECT_EQ(to_json(s)["answers"].dump(), answers) << kind;
  }
}

// ---- Loading the context ---------------------------------------------------------------------

class LoadContext : public StoreTest {};

// Fills every table load_context reads and checks each field. Event times sit on the window edges:
// exactly three hours ago counts as a completion and 1 ms more does not, and a response exactly
// seven days old is kept while 1 ms older is dropped.
TEST_F(LoadContext, ReadsEveryInputForToday) {
  const LocalNow clock = clock_at(kToday, 600);
  const EpochMs now = clock.now;
  // Preferences are stored as one JSON value under the prefs key; "good" is the disabled kind.
  exec(
      "INSERT INTO local_setting (key, value) VALUES ('prefs', '{\"weeklyGoal\":5,"
      "\"weekStartsOn\":7,\"quietStartMinute\":1200,\"quietEndMinute\":360,"
      "\"disabledKinds\":[\"good\"]}')");
  exec(
      "INSERT INTO task (id, title, due_date, created_at, updated_at, device_id) VALUES "
      "('t1', 'Open', '2025-03-10', 1, 1, 'd'), ('t2', 'Done', NULL, 1, 1, 'd'), "
      "('t3', 'Deleted', NULL, 1, 1, 'd')");
  exec("UPDATE task SET status = 'done' WHERE id = 't2'");
  exec("UPDATE task SET deleted_at = 5 WHERE id = 't3'");
  exec(
      "INSERT INTO activity_session (id, session_date, activity, minutes, source, created_at, "
      "updated_at, device_id, deleted_at) VALUES "
      "('s1', '2025-02-24', 'walk', 15, 'plan', 1, 1, 'd', NULL), "
      "('s2', '2025-02-23', 'walk', 15, 'plan', 1, 1, 'd', NULL), "
      "('s3', '2025-03-09', 'walk', 15, 'plan', 1, 1, 'd', 7)");
  // Builds each event row from the arguments; until is passed as SQL text so "NULL" can be given.
  auto event = [&](const std::string& id, const std::string& key, const std::string& type,
                   EpochMs at, const std::string& until) {
    std::string kind = key.substr(0, key.find(':'));
    exec(
        "INSERT INTO recommendation_event (id, rec_key, kind, event_type, at_ms, until_ms, "
        "device_id) VALUES ('" +
        id + "', '" + key + "', '" + kind + "', '" + type + "', " + std::to_string(at) + ", " +
        until + ", 'd')");
  };
  // A task completion within the window goes to both recent_completions and
  // recent_task_completions.
  event("e1", "task:t1", "complete", now - 10'800'000, "NULL");    // both completion lists
  event("e2", "task:t1", "complete", now - 10'800'001, "NULL");    // too old for either
  event("e3", "good:2025-03-10", "complete", now - 1000, "NULL");  // completions only
  event("e4", "break:2025-03-01", "complete", now - 9 * kMsPerDay, "NULL");
  event("e5", "break:2025-02-01", "complete", now - 37 * kMsPerDay, "NULL");
  event("e6", "break:2025-03-10", "complete", now - 500, "NULL");  // the last break
  // A postpone with a future until becomes one of the two recent responses.
  event("e7", "task:t1", "postpone", now - 604'800'000, std::to_string(now + 5));
  event("e8", "task:t1", "dismiss", now - 604'800'001, std::to_string(now + 5));  // too old
  // An event stamped after now is still loaded as a response, and its key kind is not limited to
  // suggestion kinds.
  event("e9", "easy:2025-03-10", "dismiss", now + 1, "NULL");
  exec(
      "INSERT INTO daily_plan (plan_date, time_zone, created_at, updated_at, device_id) "
      "VALUES ('2025-03-10', 'UTC', 1, 1, 'd')");
  exec(
      "INSERT INTO daily_action (id, plan_date, slot, action_type, task_id, action_key, minutes, "
      "created_at, updated_at, device_id) VALUES "
      "('2025-03-10:good', '2025-03-10', 'good', 'good', NULL, 'thank', NULL, 1, 1, 'd'), "
      "('2025-03-10:task', '2025-03-10', 'task', 'task', 't1', NULL, NULL, 1, 1, 'd'), "
      "('2025-03-10:health', '2025-03-10', 'health', 'move', NULL, 'run', 20, 1, 1, 'd')");
  // An easy_day row for today sets easy_day_active.
  exec("INSERT INTO easy_day (plan_date, applied_at, device_id) VALUES ('2025-03-10', 1, 'd')");

  // The third argument is the available minutes, copied into the context unchanged.
  auto loaded = load_context(store(), clock, 30);
  ASSERT_TRUE(loaded) << loaded.error().text();
  const RecommendationContext& ctx = *loaded;
  EXPECT_EQ(ctx.available, 30);
  EXPECT_EQ(ctx.today, kToday);
  EXPECT_EQ(ctx.now, now);
  EXPECT_EQ(ctx.minute_of_day, 600);
  EXPECT_EQ(ctx.weekly_goal, 5);
  EXPECT_EQ(ctx.week_starts_on, 7);
  EXPECT_EQ(ctx.quiet_start, 1200);
  EXPECT_EQ(ctx.quiet_end, 360);
  EXPECT_EQ(ctx.disabled_kinds, std::vector<std::string>{"good"});
  ASSERT_EQ(ctx.tasks.size(), 1u);
  EXPECT_EQ(ctx.tasks[0].id, "t1");
  // Only s1 is loaded: s2 is one day earlier and s3 is deleted.
  EXPECT_EQ(ctx.session_dates, std::vector<std::string>{"2025-02-24"});
  ASSERT_EQ(ctx.wins.size(), 3u);
  EXPECT_EQ(ctx.wins[0].slot, "task");
  EXPECT_EQ(ctx.wins[1], win("health", "open", "move", "run", 20));
  // Completions are sorted before comparing because the loader's order is not asserted.
  std::vector<EpochMs> completions = ctx.recent_completions;
  std::sort(completions.begin(), completions.end());
  EXPECT_EQ(completions, (std::vector<EpochMs>{now - 10'800'000, now - 1000}));
  EXPECT_EQ(ctx.recent_task_completions, std::vector<EpochMs>{now - 10'800'000});
  EXPECT_EQ(ctx.last_break, now - 500);
  // e7 and e9 remain; e8 is just past the seven-day window and the completions are not responses.
  ASSERT_EQ(ctx.recent_responses.size(), 2u);
  std::set<std::string> response_keys;
  for (const RecentResponse& r : ctx.recent_responses) response_keys.insert(r.rec_key);
  EXPECT_EQ(response_keys, (std::set<std::string>{"task:t1", "easy:2025-03-10"}));
  for (const RecentResponse& r : ctx.recent_responses) {
    if (r.rec_key == "task:t1") {
      EXPECT_EQ(r, (RecentResponse{"task:t1", "task", "postpone", now - 604'800'000, now + 5}));
    }
  }
  EXPECT_TRUE(ctx.easy_day_active);

  // Without a break in the last seven days, the newest older one counts, whatever the dates
  // in the keys say; a dismissed break is no break taken.
  exec("DELETE FROM recommendation_event WHERE id = 'e6'");
  // A dismissed break eight days ago must not count as a break taken.
  event("e10", "break:2025-03-02", "dismiss", now - 8 * kMsPerDay, std::to_string(now));
  auto older = load_context(store(), clock, 30);
  ASSERT_TRUE(older) << older.error().text();
  // With e6 removed and e10 only a dismissal, the newest completed break is e4 from nine days ago.
  EXPECT_EQ(older->last_break, now - 9 * kMsPerDay);
  // A completed break eight days ago whose key names an older date still becomes the last break,
  // since its time decides.
  event("e11", "break:2025-02-20", "complete", now - 8 * kMsPerDay, "NULL");
  older = load_context(store(), clock, 30);
  ASSERT_TRUE(older) << older.error().text();
  EXPECT_EQ(older->last_break, now - 8 * kMsPerDay);
}

// An empty store gives empty tasks and wins, no last break, no easy day and the default quiet
// start of 1320; a today that is not a real date makes load_context fail with the message checked
// below.
TEST_F(LoadContext, EmptyStoreAndBadToday) {
  auto loaded = load_context(store(), clock_at(kToday), std::nullopt);
  ASSERT_TRUE(loaded) << loaded.error().text();
  EXPECT_TRUE(loaded->tasks.empty());
  EXPECT_TRUE(loaded->wins.empty());
  EXPECT_FALSE(loaded->last_break.has_value());
  EXPECT_FALSE(loaded->easy_day_active);
  EXPECT_EQ(loaded->quiet_start, 1320);

  LocalNow bad = clock_at(kToday);
  // February 30 is well formed but not a date, so validation must check the calendar and not only
  // the shape.
  bad.today = "2025-02-30";
  auto failed = load_context(store(), bad, std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "invalid input: today is not a date");
}

}  // namespace
}  // namespace kestro
