/*
 * Tests the easy day in three layers: the pure proposal (compute_easy_plan and easy_plan_json),
 * the offer (easy_offer), and applying and undoing it against a test store. The pure tests build a
 * context on 2025-03-10 with three wins: an empty task win, an open plain health action and a done
 * good deed, so that by default only the tasks change the plan. suppress marks a key dismissed
 * until the next midnight. The store tests seed rows with raw SQL. They read single values back or
 * compare a text snapshot of every table the easy day can touch.
 */
#include "core/engine/easy_day.h"

#include <limits>

#include <gtest/gtest.h>

#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::advance;
using testing::clock_at;
using testing::empty_win;
using testing::good_win;
using testing::health_win;
using testing::move_win;
using testing::StoreTest;
using testing::task_win;

// 2025-03-10 is a Monday; quiet hours are the defaults, 22:00 to 07:00.
constexpr const char* kToday = "2025-03-10";
// 20157 is the day number of kToday: the tests format 20157 + 1 as "2025-03-11".
const EpochMs kMidnight = 20157 * kMsPerDay;

// The fields are id, title, importance, due date, estimate, created instant and a postponement
// count of 0. Importance 1 is neither high nor low. Tasks are created at today's midnight, so an
// undated task is younger than a week and gets no age points. Passing small created values only
// sets the tie-break order among dated tasks, which get no age points either way.
OpenTask task(std::string id, std::optional<std::string> due = std::nullopt,
              std::optional<std::int64_t> estimate = std::nullopt, std::int64_t importance = 1,
              EpochMs created = kMidnight) {
  return {id, "Title " + id, importance, std::move(due), estimate, created, 0};
}

// The parameters come in a different order from the Win fields they fill. Task id is last here but
// comes before key and minutes in the aggregate.
Win win(std::string slot, std::string state, std::string type,
        std::optional<std::string> key = std::nullopt, std::optional<std::int64_t> minutes = {},
        std::optional<std::string> task_id = {}) {
  return {std::move(slot),    std::move(state), std::move(type),
          std::move(task_id), std::move(key),   minutes};
}

// A day whose health win is a plain health action and whose good deed is done, so that only
// the tasks decide whether the plan changes anything.
RecommendationContext context(std::vector<OpenTask> tasks, int minute = 600) {
  // minute defaults to 600, which is 10:00, outside the default quiet hours. now is placed at that
  // minute of kToday.
  RecommendationContext ctx;
  ctx.today = kToday;
  ctx.minute_of_day = minute;
  ctx.now = kMidnight + minute * kMsPerMinute;
  ctx.tasks = std::move(tasks);
  ctx.wins = {win("task", "open", "empty"), win("health", "open", "health", "water"),
              win("good", "done", "good", "thank")};
  return ctx;
}

// The proposal with nothing kept, checking on the way that the Today view's shortcut for its
// `available` flag agrees.
EasyPlan plan_of(const RecommendationContext& ctx) {
  // An empty keep list matches what the Today view's shortcut assumes. That is why the two
  // available flags can be compared here.
  EasyPlan plan = compute_easy_plan(ctx, {});
  EXPECT_EQ(easy_plan_available(ctx), plan.available);
  return plan;
}

void suppress(RecommendationContext& ctx, std::string key) {
  // The kind is the key's text before the first colon: "task:o" gives "task". A key with no colon
  // is used whole.
  std::string kind = key.substr(0, key.find(':'));
  ctx.recent_responses.push_back(
      {std::move(key), std::move(kind), "dismiss", ctx.now - 1, kMidnight + kMsPerDay});
}

// ---- The proposal ----------------------------------------------------------------------------

TEST(EasyPlan, AnchorsTheMostUrgentTaskAndSpreadsTheRest) {
  // Three tasks due today and one overdue, equal in all but their creation.
  RecommendationContext ctx = context({task("t3", kToday, {}, 1, 3), task("o", "2025-03-09"),
                                       task("t1", kToday, {}, 1, 1), task("t2", kToday, {}, 1, 2)});
  // The overdue task scores 90 against 80 for those due today, so it becomes the anchor. The
  // others move in creation order, t1 first.
  EasyPlan plan = plan_of(ctx);
  EXPECT_EQ(plan.anchor, "o");
  EXPECT_EQ(plan.keep, std::vector<std::string>{"o"});
  // A day holding one task of 0 minutes still fits a second; a day holding two fits no more.
  EXPECT_EQ(plan.moves, (std::vector<EasyMove>{{"t1", kToday, "2025-03-11"},
                                               {"t2", kToday, "2025-03-11"},
                                               {"t3", kToday, "2025-03-12"}}));
  EXPECT_TRUE(plan.available);
  EXPECT_FALSE(plan.shorten_movement);
  EXPECT_FALSE(plan.set_aside_good);
  EXPECT_EQ(plan.new_minutes, 10);
}

// on(day, count, minutes) makes count tasks due `day` days after kToday. Only the first one
// carries `minutes`; the rest carry 0.
TEST(EasyPlan, MovedTaskGoesToTheFirstDayWithRoom) {
  auto on = [](int day, int count, std::int64_t minutes) {
    std::vector<OpenTask> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(task("f" + std::to_string(day) + "-" + std::to_string(i),
                         format_date(20157 + day), i == 0 ? minutes : 0));
    }
    return out;
  };
  // The cases put a day's room at two tasks and 120 minutes: 90 + 30 fits and 90 + 31 does not.
  // Days more than two weeks out are not counted.
  struct Case {
    const char* name;
    std::vector<std::vector<OpenTask>> future;
    std::int64_t estimate;
    const char* expected;
  } cases[] = {
      {"an empty day", {}, 500, "2025-03-11"},
      {"a day with two tasks is full", {on(1, 2, 0)}, 0, "2025-03-12"},
      {"one task of 90 minutes takes 30 more", {on(1, 1, 90)}, 30, "2025-03-11"},
      {"but not 31", {on(1, 1, 90)}, 31, "2025-03-12"},
      {"tasks beyond two weeks do not count", {on(15, 3, 0)}, 0, "2025-03-11"},
  };
  for (const auto& c : cases) {
    // The overdue "anchor" stays, so "m" is the only task that can move.
    std::vector<OpenTask> tasks = {task("anchor", "2025-03-09"), task("m", kToday, c.estimate)};
    for (const auto& day : c.future) tasks.insert(tasks.end(), day.begin(), day.end());
    EasyPlan plan = plan_of(context(tasks));
    ASSERT_EQ(plan.moves.size(), 1u) << c.name;
    EXPECT_EQ(plan.moves[0], (EasyMove{"m", kToday, c.expected})) << c.name;
  }

  // Every day of the two weeks full: the day with the fewest tasks, the earliest of equals.
  std::vector<OpenTask> tasks = {task("anchor", "2025-03-09"), task("m", kToday),
                                 task("n", kToday)};
  // Days 6 and 9 hold two tasks and the rest hold three. m takes day 6 (2025-03-16), which then
  // holds three. n then takes day 9 (2025-03-19), the next-emptiest day.
  for (int day = 1; day <= 14; ++day) {
    auto more = on(day, day == 6 || day == 9 ? 2 : 3, 0);
    tasks.insert(tasks.end(), more.begin(), more.end());
  }
  EasyPlan plan = plan_of(context(tasks));
  EXPECT_EQ(plan.moves,
            (std::vector<EasyMove>{{"m", kToday, "2025-03-16"}, {"n", kToday, "2025-03-19"}}));
}

TEST(EasyPlan, KeepsTheAnchorTheImportantAndTheChosen) {
  RecommendationContext ctx =
      context({task("o", "2025-03-09", {}, 2), task("i", kToday, {}, 2), task("k", kToday, 5),
               task("m", kToday, 10), task("later", "2025-03-11")});
  // "later" is not due by today and "unknown" names no task. Neither enters the keep list.
  EasyPlan plan = compute_easy_plan(ctx, {"k", "later", "unknown"});
  // Pile order: "o" scores 120, "i" 110, then "k" and "m" at 80 by estimate.
  EXPECT_EQ(plan.keep, (std::vector<std::string>{"o", "i", "k"}));
  EXPECT_EQ(plan.moves, (std::vector<EasyMove>{{"m", kToday, "2025-03-11"}}));
  // Each kept task carries a note: anchor, important, or yours (chosen by the user). movement is
  // null because the health win is a plain health action, and setAsideGood is false because the
  // good deed is done.
  EXPECT_EQ(easy_plan_json(plan, ctx).dump(),
            R"({"keep":[{"id":"o","title":"Title o","note":"anchor"},)"
            R"({"id":"i","title":"Title i","note":"important"},)"
            R"({"id":"k","title":"Title k","note":"yours"}],)"
            R"("moves":[{"id":"m","title":"Title m","fromDate":"2025-03-10",)"
            R"("toDate":"2025-03-11"}],"movement":null,"setAsideGood":false})");

  // Tasks that vanished from the context are left out of the lists.
  RecommendationContext fewer = ctx;
  // Only o and k remain. i and m vanish from the JSON even though the plan still names them.
  fewer.tasks = {ctx.tasks[0], ctx.tasks[2]};
  EXPECT_EQ(easy_plan_json(plan, fewer).dump(),
            R"({"keep":[{"id":"o","title":"Title o","note":"anchor"},)"
            R"({"id":"k","title":"Title k","note":"yours"}],"moves":[],)"
            R"("movement":null,"setAsideGood":false})");
}

TEST(EasyPlan, NothingToDoWhenTheWholePileStays) {
  // The important overdue task is the anchor and the other important task is kept as well. With
  // nothing to move, the offer has nothing to apply.
  EasyPlan plan = plan_of(context({task("o", "2025-03-09", {}, 2), task("i", kToday, {}, 2)}));
  EXPECT_EQ(plan.keep, (std::vector<std::string>{"o", "i"}));
  EXPECT_TRUE(plan.moves.empty());
  EXPECT_FALSE(plan.available);
  // Kept by the user's choice, the proposal is empty too, while the Today view (which keeps
  // nothing) still sees something to lighten.
  RecommendationContext ctx = context({task("o", "2025-03-09"), task("k", kToday)});
  // Keeping k leaves nothing to move. The Today view keeps nothing, so there k would move.
  EXPECT_FALSE(compute_easy_plan(ctx, {"k"}).available);
  EXPECT_TRUE(plan_of(ctx).available);
}

TEST(EasyPlan, AnchorIsTheBestUnsuppressedDueOrMainTask) {
  struct Case {
    const char* name;
    std::vector<OpenTask> tasks;
    std::optional<std::string> main_task;
    std::vector<std::string> suppressed;
    // An unset anchor means the plan has no anchor at all. The scores quoted in the case names
    // include the main-task bonus.
    std::optional<std::string> anchor;
  } cases[] = {
      {"nothing due and no main task", {task("a"), task("b", "2025-03-11")}, {}, {}, {}},
      {"an undated main task", {task("a"), task("b", "2025-03-11")}, "a", {}, "a"},
      {"due today beats an undated main task (80 against 25)",
       {task("m"), task("d", kToday)},
       "m",
       {},
       "d"},
      {"a main task due tomorrow ties (80): task order decides",
       {task("m", "2025-03-11"), task("d", kToday)},
       "m",
       {},
       "d"},
      {"a main task due today beats an overdue one (105 against 90)",
       {task("m", kToday), task("o", "2025-03-09")},
       "m",
       {},
       "m"},
      {"equal scores: the smaller estimate",
       {task("a", kToday, 30), task("b", kToday, 20)},
       {},
       {},
       "b"},
      {"suppressed tasks are never the anchor",
       {task("o", "2025-03-09"), task("d", kToday)},
       {},
       {"task:o"},
       "d"},
      {"a suppressed main task neither", {task("m", kToday)}, "m", {"task:m"}, {}},
  };
  for (const auto& c : cases) {
    RecommendationContext ctx = context(c.tasks);
    // Putting a task into the task win is what makes it today's main task.
    if (c.main_task) ctx.wins[0] = win("task", "open", "task", {}, {}, c.main_task);
    for (const std::string& key : c.suppressed) suppress(ctx, key);
    EasyPlan plan = plan_of(ctx);
    EXPECT_EQ(plan.anchor, c.anchor) << c.name;
    std::vector<std::string> keep;
    if (c.anchor) keep.push_back(*c.anchor);
    // No case has an important task or a keep list, so the keep list holds only the anchor, or
    // nothing.
    EXPECT_EQ(plan.keep, keep) << c.name;
  }
  // A suppressed task in the pile is still moved.
  RecommendationContext ctx = context({task("o", "2025-03-09"), task("d", kToday)});
  suppress(ctx, "task:o");
  // Suppression only bars a task from being the anchor. The overdue o still leaves its date, and d
  // becomes the anchor.
  EXPECT_EQ(plan_of(ctx).moves, (std::vector<EasyMove>{{"o", "2025-03-09", "2025-03-11"}}));
}

TEST(EasyPlan, ShortensMovementAndSetsTheGoodDeedAside) {
  struct Case {
    const char* name;
    Win health;
    Win good;
    bool shorten;
    bool set_aside;
    const char* movement_json;
  } cases[] = {
      {"ten minutes stay", win("health", "open", "move", "run", 10),
       win("good", "done", "good", "thank"), false, false, "null"},
      {"eleven become ten", win("health", "open", "move", "run", 11),
       win("good", "done", "good", "thank"), true, false,
       R"({"activity":"run","fromMinutes":11,"toMinutes":10})"},
      {"no minutes counts as fifteen", win("health", "open", "move"),
       win("good", "open", "good", "thank"), true, true,
       R"({"activity":"walk","fromMinutes":15,"toMinutes":10})"},
      {"a done movement win stays", win("health", "done", "move", "run", 30),
       win("good", "skipped", "good", "thank"), false, false, "null"},
      {"a health action has no minutes", win("health", "open", "health", "water"),
       win("good", "open", "good"), false, true, "null"},
  };
  for (const auto& c : cases) {
    RecommendationContext ctx = context({});
    // The context has no tasks here, so available can come only from movement or the good deed.
    ctx.wins = {win("task", "open", "empty"), c.health, c.good};
    EasyPlan plan = plan_of(ctx);
    EXPECT_EQ(plan.shorten_movement, c.shorten) << c.name;
    EXPECT_EQ(plan.set_aside_good, c.set_aside) << c.name;
    EXPECT_EQ(plan.available, c.shorten || c.set_aside) << c.name;
    OrderedJson json = easy_plan_json(plan, ctx);
    EXPECT_EQ(json["movement"].dump(), c.movement_json) << c.name;
    EXPECT_EQ(json["setAsideGood"], c.set_aside) << c.name;
  }
}

// ---- The offer -------------------------------------------------------------------------------

TEST(EasyOffer, WhenTheDueWorkOutgrowsTheDay) {
  using J = OrderedJson;
  struct Case {
    const char* name;
    std::vector<OpenTask> tasks;
    int minute;
    std::vector<std::string> suppressed;
    bool active;
    std::optional<EasyOffer> expected;
  } cases[] = {
      {"120 due minutes, 100 left",
       {task("a", kToday, 60), task("b", "2025-03-01", 60)},
       1220,
       {},
       false,
       EasyOffer{"easy:2025-03-10", "next.easy.offer.overloaded", J{{"dueMinutes", 120}}}},
      {"120 due minutes, 200 left",
       {task("a", kToday, 60), task("b", "2025-03-01", 60)},
       1120,
       {},
       false,
       std::nullopt},
      {"three due tasks",
       {task("a", kToday), task("b", kToday), task("c", "2025-03-09")},
       600,
       {},
       false,
       EasyOffer{"easy:2025-03-10", "next.easy.offer.pile", J{{"count", 3}}}},
      {"one due task, however long",
       {task("a", kToday, 1440), task("b", "2025-03-11", 60)},
       600,
       {},
       false,
       std::nullopt},
      {"suppressed tasks are not counted",
       {task("a", kToday), task("b", kToday), task("c", "2025-03-09")},
       600,
       {"task:c"},
       false,
       std::nullopt},
      {"quiet hours",
       {task("a", kToday), task("b", kToday), task("c", kToday)},
       1380,
       {},
       false,
       std::nullopt},
      {"answered not today",
       {task("a", kToday), task("b", kToday), task("c", kToday)},
       600,
       {"easy:2025-03-10"},
       false,
       std::nullopt},
      {"a not-today answer of another day does not count",
       {task("a", kToday), task("b", kToday), task("c", kToday)},
       600,
       {"easy:2025-03-09"},
       false,
       EasyOffer{"easy:2025-03-10", "next.easy.offer.pile", J{{"count", 3}}}},
      {"already applied",
       {task("a", kToday), task("b", kToday), task("c", kToday)},
       600,
       {},
       true,
       std::nullopt},
  };
  for (const auto& c : cases) {
    RecommendationContext ctx = context(c.tasks, c.minute);
    ctx.easy_day_active = c.active;
    for (const std::string& key : c.suppressed) suppress(ctx, key);
    // The offer's key is per day, so only a dismissal of today's key stops it, and an applied easy
    // day stops it as well.
    EXPECT_EQ(easy_offer(ctx), c.expected) << c.name;
  }
  // The offer JSON lists key, reasonKey and params, in that order.
  EXPECT_EQ(to_json(EasyOffer{"easy:2025-03-10", "next.easy.offer.pile", J{{"count", 3}}}).dump(),
            R"({"key":"easy:2025-03-10","reasonKey":"next.easy.offer.pile","params":{"count":3}})");
}

TEST(EasyPlan, EstimatesOfAnotherClientCannotOverflow) {
  const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  RecommendationContext ctx = context({task("a", "2025-03-09", huge), task("b", kToday, huge),
                                       task("c", kToday, huge), task("f", "2025-03-11", huge)});
  // Three maximal estimates are due by today, and dueMinutes stays at the int64 maximum instead of
  // wrapping.
  EXPECT_EQ(easy_offer(ctx), (EasyOffer{"easy:2025-03-10", "next.easy.offer.overloaded",
                                        OrderedJson{{"dueMinutes", huge}}}));
  // Tomorrow already holds f's huge estimate, so it has no room. Each moved task then fills an
  // empty day of its own, because two huge estimates cannot share one.
  EXPECT_EQ(plan_of(ctx).moves,
            (std::vector<EasyMove>{{"b", kToday, "2025-03-12"}, {"c", kToday, "2025-03-13"}}));
}

// ---- Applying and undoing --------------------------------------------------------------------

class EasyDayStore : public StoreTest {
 protected:
  // 10:00 on kToday, outside quiet hours.
  const LocalNow clock = clock_at(kToday, 600);

  // estimate is pasted into the SQL as text, so callers pass "NULL" for none or a number as a
  // string. created_at and updated_at are 1 and the device is 'd'.
  void add_task(const std::string& id, const char* due, const char* estimate = "NULL",
                int importance = 1) {
    std::string due_sql = due == nullptr ? "NULL" : "'" + std::string(due) + "'";
    exec(
        "INSERT INTO task (id, title, importance, due_date, estimate_minutes, created_at, "
        "updated_at, device_id) VALUES ('" +
        id + "', 'Title " + id + "', " + std::to_string(importance) + ", " + due_sql + ", " +
        estimate + ", 1, 1, 'd')");
  }
  std::string due(const std::string& id) {
    // A missing due date reads as "none", so it can be compared as text.
    return query("SELECT ifnull(due_date, 'none') FROM task WHERE id = '" + id + "'");
  }
  std::string win_row(const std::string& slot) {
    // Reads a win row as type|task|minutes|state, with '-' for nulls. Win row ids are the date and
    // the slot joined by a colon.
    return query(
        "SELECT action_type || '|' || ifnull(task_id, '-') || '|' || "
        "ifnull(minutes, '-') || '|' || state FROM daily_action WHERE id = "
        "'2025-03-10:" +
        slot + "'");
  }
  // Everything the easy day may touch, as text.
  std::string snapshot() {
    // Every row of task, daily_action, easy_day, easy_day_move and daily_plan, sorted and joined.
    // Any changed date, version, updated_at or state changes the string.
    return query(
        "SELECT group_concat(r, ';') FROM ("
        "SELECT id || ',' || ifnull(due_date, '') || ',' || version || ',' || "
        "updated_at AS r FROM task UNION ALL "
        "SELECT id || ',' || action_type || ',' || ifnull(task_id, '') || ',' || "
        "ifnull(minutes, '') || ',' || state || ',' || version FROM daily_action "
        "UNION ALL SELECT plan_date || ',' || applied_at || ',' || "
        "ifnull(prior_task_id, '') || ',' || ifnull(prior_minutes, '') || ',' || "
        "good_was_open FROM easy_day UNION ALL "
        "SELECT id || ',' || from_date || ',' || to_date FROM easy_day_move "
        "UNION ALL SELECT plan_date || ',' || ifnull(completed_at, '') || ',' || version "
        "FROM daily_plan ORDER BY 1)");
  }

  // Tasks: "o" overdue and important (the anchor), "p" undated and held by the task win, "i"
  // important, "k" kept by the user, "m1" and "m2" due today, "f" tomorrow with 100 minutes.
  void busy_day() {
    add_task("o", "2025-03-09", "NULL", 2);
    add_task("p", nullptr);
    add_task("i", kToday, "NULL", 2);
    add_task("k", kToday);
    add_task("m1", kToday, "30");
    add_task("m2", kToday, "20");
    add_task("f", "2025-03-11", "100");
    // The task win holds the undated p, the health win a 20-minute run, and the good deed is open.
    insert_plan("2025-03-10", task_win("p"), move_win("run", 20), good_win("thank"));
  }
};

TEST_F(EasyDayStore, ProposalAsTheInterfaceSeesIt) {
  busy_day();
  auto json = get_easy_plan(store(), clock, {"k"});
  ASSERT_TRUE(json) << json.error().text();
  // m2 (20 minutes) comes before m1 (30) in task order. Tomorrow's 100-minute f leaves room for
  // m2's 20 but not for m1's 30 as well, so m1 goes a day later. p is undated, so it stays out of
  // both lists.
  EXPECT_EQ(
      json->dump(),
      R"({"keep":[{"id":"o","title":"Title o","note":"anchor"},)"
      R"({"id":"i","title":"Title i","note":"important"},)"
      R"({"id":"k","title":"Title k","note":"yours"}],)"
      R"("moves":[{"id":"m2","title":"Title m2","fromDate":"2025-03-10","toDate":"2025-03-11"},)"
      R"({"id":"m1","title":"Title m1","fromDate":"2025-03-10","toDate":"2025-03-12"}],)"
      R"("movement":{"activity":"run","fromMinutes":20,"toMinutes":10},"setAsideGood":true})");
}

TEST_F(EasyDayStore, UndoRestoresWhatTheDayHadAndKeepsWhatTheUserChanged) {
  busy_day();
  ASSERT_TRUE(apply_easy_day(store(), clock, {"k"}));

  EXPECT_EQ(due("m2"), "2025-03-11");  // one task of 100 minutes still takes 20
  EXPECT_EQ(due("m1"), "2025-03-12");
  EXPECT_EQ(due("o"), "2025-03-09");
  EXPECT_EQ(due("i"), kToday);
  EXPECT_EQ(due("k"), kToday);
  // Moving a task bumps its version to 2 and sets updated_at to the apply time.
  EXPECT_EQ(query_int("SELECT version FROM task WHERE id = 'm1'"), 2);
  EXPECT_EQ(query_int("SELECT updated_at FROM task WHERE id = 'm1'"), clock.now);
  // The task win switches from p to the anchor o. Movement is cut to ten minutes and the good deed
  // is skipped.
  EXPECT_EQ(win_row("task"), "task|o|-|open");
  EXPECT_EQ(win_row("health"), "move|-|10|open");
  EXPECT_EQ(win_row("good"), "good|-|-|skipped");
  // The easy_day row records what undo needs: the prior task p, the prior 20 minutes, that the
  // good deed was open, and this device's id.
  EXPECT_EQ(query("SELECT applied_at || '|' || prior_task_id || '|' || prior_minutes || '|' || "
                  "good_was_open || '|' || (device_id = (SELECT value FROM local_setting "
                  "WHERE key = 'device_id')) FROM easy_day WHERE plan_date = '2025-03-10'"),
            std::to_string(clock.now) + "|p|20|1|1");
  EXPECT_EQ(query("SELECT group_concat(id || '>' || from_date || '>' || to_date, ' ') FROM "
                  "(SELECT * FROM easy_day_move ORDER BY id)"),
            "2025-03-10:m1>2025-03-10>2025-03-12 2025-03-10:m2>2025-03-10>2025-03-11");
  auto moved = easy_day_moved_count(store(), kToday);
  ASSERT_TRUE(moved);
  EXPECT_EQ(*moved, 2);
  auto active = easy_day_active(store(), kToday);
  ASSERT_TRUE(active);
  EXPECT_TRUE(*active);

  // Meanwhile the user gives m1 a date of their own.
  exec("UPDATE task SET due_date = '2025-03-20' WHERE id = 'm1'");
  LocalNow later = advance(clock, kMsPerHour);
  // m2 still sits on its moved date, so it goes back to today with the undo's updated_at. m1 keeps
  // the user's date.
  ASSERT_TRUE(undo_easy_day(store(), later));

  EXPECT_EQ(due("m2"), kToday);
  EXPECT_EQ(due("m1"), "2025-03-20");
  EXPECT_EQ(query_int("SELECT updated_at FROM task WHERE id = 'm2'"), later.now);
  EXPECT_EQ(win_row("task"), "task|p|-|open");
  EXPECT_EQ(win_row("health"), "move|-|20|open");
  EXPECT_EQ(win_row("good"), "good|-|-|open");
  // Undo removes the easy_day row and its move rows, so the day reads as not active.
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM easy_day"), 0);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM easy_day_move"), 0);
  active = easy_day_active(store(), kToday);
  ASSERT_TRUE(active);
  EXPECT_FALSE(*active);

  // Nothing left to undo: success, nothing changes.
  std::string before = snapshot();
  // A second undo finds no easy_day row and leaves the snapshot unchanged.
  ASSERT_TRUE(undo_easy_day(store(), advance(later, 1000)));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(EasyDayStore, UndoLeavesWinsAndTasksTheUserFinished) {
  busy_day();
  // With no keep list, k moves along with m1 and m2.
  ASSERT_TRUE(apply_easy_day(store(), clock, {}));
  // The user completes the anchor's win, a moved task and the shortened movement, and
  // deletes another moved task.
  exec(
      "UPDATE daily_action SET state = 'done' WHERE id IN ('2025-03-10:task', "
      "'2025-03-10:health')");
  exec("UPDATE task SET status = 'done' WHERE id IN ('o', 'm2')");
  exec("UPDATE task SET deleted_at = 5 WHERE id = 'm1'");
  std::string m1 = due("m1");
  std::string m2 = due("m2");
  std::string k = due("k");
  ASSERT_TRUE(undo_easy_day(store(), advance(clock, kMsPerHour)));
  // Finished wins stay as the user left them. Only the skipped good deed reopens.
  EXPECT_EQ(win_row("task"), "task|o|-|done");
  EXPECT_EQ(win_row("health"), "move|-|10|done");
  EXPECT_EQ(win_row("good"), "good|-|-|open");
  // The done m2 and the deleted m1 keep their moved dates.
  EXPECT_EQ(due("m1"), m1);
  EXPECT_EQ(due("m2"), m2);
  EXPECT_EQ(due("k"), kToday);  // the one still open and on its new date goes back
  EXPECT_NE(k, kToday);
}

TEST_F(EasyDayStore, ApplyingTwiceChangesNothingTheSecondTime) {
  busy_day();
  ASSERT_TRUE(apply_easy_day(store(), clock, {}));
  std::string once = snapshot();
  // The second apply changes nothing, even with a later clock and a different keep list.
  ASSERT_TRUE(apply_easy_day(store(), advance(clock, kMsPerHour), {"m1"}));
  EXPECT_EQ(snapshot(), once);
}

TEST_F(EasyDayStore, AnEmptyTaskWinTakesTheAnchorAndKeepsIt) {
  add_task("o", "2025-03-09");
  add_task("d", kToday);
  insert_plan("2025-03-10", empty_win(), health_win("water", "done"), good_win("thank", "done"));
  ASSERT_TRUE(apply_easy_day(store(), clock, {}));
  EXPECT_EQ(win_row("task"), "task|o|-|open");
  // The task win was empty, the health win had no minutes and the good deed was already done, so
  // all three prior values are empty or 0.
  EXPECT_EQ(query("SELECT ifnull(prior_task_id, 'none') || '|' || ifnull(prior_minutes, 'none') "
                  "|| '|' || good_was_open FROM easy_day"),
            "none|none|0");
  ASSERT_TRUE(undo_easy_day(store(), clock));
  // The win had no prior task, so undo leaves the anchor in it, while the moved d returns to
  // today.
  EXPECT_EQ(win_row("task"), "task|o|-|open");
  EXPECT_EQ(due("d"), kToday);
}

TEST_F(EasyDayStore, WithoutAnAnchorAMovedTaskLeavesTheWin) {
  // The only task due is the task win's, and the user put it off: no anchor, and it moves.
  add_task("s", kToday);
  insert_plan("2025-03-10", task_win("s"), health_win("water"), good_win("thank", "done"));
  // A postponement until an hour from now suppresses s, so s can be neither the anchor nor kept.
  exec(
      "INSERT INTO recommendation_event (id, rec_key, kind, event_type, at_ms, until_ms, "
      "device_id) VALUES ('e', 'task:s', 'task', 'postpone', " +
      std::to_string(clock.now - 1) + ", " + std::to_string(clock.now + kMsPerHour) + ", 'd')");
  ASSERT_TRUE(apply_easy_day(store(), clock, {}));
  // s moves off today and leaves the task win, which becomes empty.
  EXPECT_EQ(win_row("task"), "empty|-|-|open");
  EXPECT_EQ(due("s"), "2025-03-11");
  // The empty task win no longer counts, but the open health win keeps the day open.
  EXPECT_EQ(query("SELECT ifnull(completed_at, 'open') FROM daily_plan"), "open");
  ASSERT_TRUE(undo_easy_day(store(), clock));
  EXPECT_EQ(win_row("task"), "task|s|-|open");
  EXPECT_EQ(due("s"), kToday);
}

TEST_F(EasyDayStore, PlanCompletesWhenTheCountedWinsAreDone) {
  add_task("o", "2025-03-09");
  insert_plan("2025-03-10", task_win("o", "done"), health_win("water", "done"), good_win("thank"));
  ASSERT_TRUE(apply_easy_day(store(), clock, {}));
  // The good deed is set aside, so the two done wins complete the day.
  EXPECT_EQ(query_int("SELECT completed_at FROM daily_plan"), clock.now);
  ASSERT_TRUE(undo_easy_day(store(), clock));
  // Undo reopens the good deed, so the plan is no longer complete.
  EXPECT_EQ(query("SELECT ifnull(completed_at, 'open') FROM daily_plan"), "open");
}

}  // namespace
}  // namespace kestro
