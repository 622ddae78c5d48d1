/*
 * Tests the daily plan engine: scoring and choosing open tasks, rotating through id lists,
 * building the task, health and good wins, and the store commands that create, complete, reopen,
 * replace and rebuild a day's plan. Pure functions are checked with tables of cases against a
 * fixed Monday day number. The PlanTest fixture runs commands against a real store and reads the
 * daily_plan, daily_action, activity_session and recommendation_event rows back with SQL. advance
 * returns a shifted copy and leaves the fixture clock unchanged, so an expectation such as
 * clock.now + 1000 names the later call's time. The last two tests cover wins written by another
 * client, or by another connection, before or while the plan is built.
 */
#include "core/engine/plan.h"

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "core/engine/recommendation_events.h"
#include "core/engine/respond.h"
#include "core/engine/task_actions.h"
#include "core/engine/today.h"
#include "core/store/preferences.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::advance;
using testing::clock_at;
using testing::StoreTest;

// 2025-03-10, a Monday, is day 20157: health rotation starts at 20157 % 6 = 3 ("shoulders"),
// good rotation at 20157 % 16 = 13 ("litter").
const LocalNow kToday = clock_at("2025-03-10");
// kDay must match kToday's date, because the pure functions take the day number directly while the
// store commands receive the clock instead.
const DayNumber kDay = 20157;

// Builds an OpenTask whose title is always "t". The defaults are importance 1, no estimate,
// created at the test moment and never postponed, so such a task earns no importance, age or
// postponement points.
OpenTask task(std::string id, std::optional<std::string> due, std::int64_t importance = 1,
              std::optional<std::int64_t> estimate = std::nullopt, EpochMs created = kToday.now,
              std::int64_t postponed = 0) {
  return {std::move(id), "t", importance, std::move(due), estimate, created, postponed};
}

// Read together, the cases pin the score as a sum of parts. Urgency is 90 when overdue, 80 for
// today, 55 for tomorrow, 30 for two or three days, 12 for four to seven days, and 0 later or
// undated. Importance 0 adds -10, 1 adds nothing and 2 adds 30, as 110 - 80 shows. Each
// postponement adds 4, capped at three and floored at zero. Tasks without a valid due date also
// get 4 once seven days old and 8 at thirty days.
TEST(BaseScore, AddsUrgencyImportancePostponementsAndAge) {
  // 604'800'000 ms is exactly seven days and 2'592'000'000 ms is thirty. The case one millisecond
  // short of seven days scores nothing, so the age threshold is inclusive.
  const EpochMs now = kToday.now;
  struct Case {
    const char* name;
    OpenTask task;
    std::int64_t expected;
  } cases[] = {
      {"overdue", task("a", "2025-03-09"), 90},
      {"today", task("a", "2025-03-10"), 80},
      {"tomorrow", task("a", "2025-03-11"), 55},
      {"in 2 days", task("a", "2025-03-12"), 30},
      {"in 3 days", task("a", "2025-03-13"), 30},
      {"in 4 days", task("a", "2025-03-14"), 12},
      {"in 7 days", task("a", "2025-03-17"), 12},
      {"in 8 days", task("a", "2025-03-18"), 0},
      {"high, today", task("a", "2025-03-10", 2), 110},
      {"low, undated", task("a", std::nullopt, 0), -10},
      {"postponed twice", task("a", std::nullopt, 1, {}, now, 2), 8},
      {"postponed 5 times counts 3", task("a", std::nullopt, 1, {}, now, 5), 12},
      {"negative postponements", task("a", std::nullopt, 1, {}, now, -3), 0},
      {"undated, 7 days old", task("a", std::nullopt, 1, {}, now - 604'800'000), 4},
      {"undated, just under 7 days", task("a", std::nullopt, 1, {}, now - 604'799'999), 0},
      {"undated, 30 days old", task("a", std::nullopt, 1, {}, now - 2'592'000'000), 8},
      {"dated tasks get no age", task("a", "2025-03-18", 1, {}, now - 2'592'000'000), 0},
      {"malformed due date is undated", task("a", "2025-02-30", 1, {}, now - 2'592'000'000), 8},
      {"created at the dawn of time",
       task("a", std::nullopt, 1, {}, std::numeric_limits<EpochMs>::min()), 8},
      {"created in the far future",
       task("a", std::nullopt, 1, {}, std::numeric_limits<EpochMs>::max()), 0},
  };
  // The extreme creation times show that the earliest representable time earns the full age bonus
  // of 8 without overflowing. A creation time after now earns none, so age never counts
  // negatively.
  for (const auto& c : cases) {
    // The case name is streamed so that a failing row identifies itself; every table below follows
    // the same pattern.
    EXPECT_EQ(base_score(c.task, kDay, now), c.expected) << c.name;
  }
}

// Once scores tie, the cases give the order: earlier due date, any valid due date before none,
// smaller estimate, any estimate before none, older creation time, and finally the id compared
// byte by byte.
TEST(ChooseTask, HighestScoreThenTaskOrder) {
  const EpochMs now = kToday.now;
  // 'Z' precedes 'a', and a leading byte above the ASCII range follows 'z', so ids compare as
  // unsigned bytes and not by locale. A malformed due date behaves as no date; if it counted as
  // dated, task "a" would win the last case.
  struct Case {
    const char* name;
    std::vector<OpenTask> tasks;
    const char* expected;  // nullptr: no task
  } cases[] = {
      {"no tasks", {}, nullptr},
      {"score beats order", {task("a", "2025-03-11"), task("b", "2025-03-10")}, "b"},
      // Both score 0: due in 10 and 15 days.
      {"earlier due date", {task("a", "2025-03-25"), task("b", "2025-03-20")}, "b"},
      {"dated before undated", {task("a", std::nullopt), task("b", "2025-03-30")}, "b"},
      {"smaller estimate", {task("a", {}, 1, 30), task("b", {}, 1, 10)}, "b"},
      {"estimate before none", {task("a", {}, 1, {}), task("b", {}, 1, 600)}, "b"},
      {"older first", {task("a", {}, 1, 10, now - 5), task("b", {}, 1, 10, now - 9)}, "b"},
      {"id by bytes", {task("b", {}), task("a", {})}, "a"},
      {"upper case before lower", {task("a", {}), task("Z", {})}, "Z"},
      {"non-ASCII after ASCII", {task("\xc3\xa9", {}), task("z", {})}, "z"},
      {"malformed date orders as undated",
       {task("a", "2025-13-01", 1, 5), task("b", std::nullopt, 1, 4)},
       "b"},
  };
  // In every non-empty case the expected task comes second, so the winner must come from the
  // ordering and not from its position in the input.
  for (const auto& c : cases) {
    const OpenTask* chosen = choose_task(c.tasks, kDay, now);
    if (c.expected == nullptr) {
      EXPECT_EQ(chosen, nullptr) << c.name;
    } else {
      // ASSERT returns from the test on a null result, so chosen->id is never read through a null
      // pointer.
      ASSERT_NE(chosen, nullptr) << c.name;
      EXPECT_EQ(chosen->id, c.expected) << c.name;
    }
  }
}

// rotate starts at index day mod list size and walks forward past recent ids. For example, 20000 =
// 6 × 3333 + 2 picks index 2, "stretch". Day 20002 starts at index 4, "eyes"; it skips eyes and
// bedtime, wraps to water (also recent) and lands on "outside".
TEST(Rotate, StartsAtTheDayAndSkipsRecentIds) {
  const std::vector<std::string> health = {"water",     "outside", "stretch",
                                           "shoulders", "eyes",    "bedtime"};
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::set<std::string> recent;
    // Negative days are accepted: -1 yields index 5, "bedtime", so the modulo is taken as
    // non-negative.
    DayNumber day;
    std::optional<std::string> expected;
  } cases[] = {
      {"empty list", {}, {}, 20000, std::nullopt},
      {"day 20000", health, {}, 20000, "stretch"},
      {"recent start skipped", health, {"stretch"}, 20000, "shoulders"},
      {"wraps around", health, {"eyes", "bedtime", "water"}, 20002, "outside"},
      {"all recent: the start anyway",
       health,
       {"water", "outside", "stretch", "shoulders", "eyes", "bedtime"},
       20000,
       "stretch"},
      {"day before 1970", health, {}, -1, "bedtime"},
      {"other list's ids do not matter", health, {"thank", "litter"}, 20000, "stretch"},
  };
  // The result is nullopt only for an empty list. When every id is recent, the start id is
  // returned anyway.
  for (const auto& c : cases) {
    EXPECT_EQ(rotate(c.ids, c.recent, c.day), c.expected) << c.name;
  }
}

// next_replacement walks from the entry after current, wrapping around, and returns the first id
// that is neither current nor recent. If all the others are recent, it returns the entry right
// after current. It never returns current itself, so a one-id list yields nothing. An unknown
// current starts the walk at the front: with "a" recent, the answer is "b".
TEST(NextReplacement, WalksOnFromTheCurrentId) {
  const std::vector<std::string> ids = {"a", "b", "c", "d"};
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::string current;
    std::set<std::string> recent;
    std::optional<std::string> expected;
  } cases[] = {
      {"next one", ids, "b", {}, "c"},
      {"last wraps to first", ids, "d", {}, "a"},
      {"skips recent", ids, "d", {"a", "b"}, "c"},
      {"current counts as recent only once", ids, "b", {"b", "c"}, "d"},
      {"all others recent: next anyway", ids, "b", {"a", "c", "d"}, "c"},
      {"unknown current starts at the front", ids, "zz", {"a"}, "b"},
      {"only the current id", {"a"}, "a", {}, std::nullopt},
      {"empty list", {}, "a", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(next_replacement(c.ids, c.current, c.recent), c.expected) << c.name;
  }
}

// build_wins returns the task, health and good wins in that order. With no open tasks the task win
// has type "empty". On a movement day the health win becomes a move win carrying the preferred
// activity and minutes, unless "move" is disabled; otherwise it takes the rotation id for kDay,
// "shoulders".
TEST(BuildWins, MovementDayMoveSwitchedOffAndEmptyTaskWin) {
  ContentCatalogue content = load_content_catalogue();
  Preferences prefs;
  prefs.activity = "run";
  prefs.activity_minutes = 30;
  Preferences no_move = prefs;
  no_move.disabled_kinds = {"good", "move"};
  struct Case {
    const char* name;
    const Preferences& prefs;
    bool movement_day;
    // The expectations list Win fields as slot, state, action type, task id, action key and
    // minutes.
    Win health;
  } cases[] = {
      {"movement day", prefs, true, {"health", "open", "move", {}, "run", 30}},
      {"move switched off", no_move, true, {"health", "open", "health", {}, "shoulders", {}}},
      {"no movement day", prefs, false, {"health", "open", "health", {}, "shoulders", {}}},
  };
  for (const auto& c : cases) {
    // No tasks and an empty recent set are passed in, so every rotation returns its start id.
    auto wins = build_wins({}, c.prefs, c.movement_day, content, {}, kDay, kToday.now);
    ASSERT_EQ(wins.size(), 3u);
    EXPECT_EQ(wins[0], (Win{"task", "open", "empty", {}, {}, {}})) << c.name;
    EXPECT_EQ(wins[1], c.health) << c.name;
    // "good" in disabledKinds does not change the plan; only the recommender reads it.
    EXPECT_EQ(wins[2], (Win{"good", "open", "good", {}, "litter", {}})) << c.name;
  }
  // A now of 0 changes nothing for a dated task, because only tasks without a due date earn age
  // points; the task due today fills the task win with its id.
  auto with_task = build_wins({task("x", "2025-03-10")}, prefs, false, content, {}, kDay, 0);
  EXPECT_EQ(with_task[0], (Win{"task", "open", "task", "x", {}, {}}));
}

// Each test gets a fresh store from StoreTest and a clock at the test Monday. The helpers splice
// strings into SQL and read single values back as text.
class PlanTest : public StoreTest {
 protected:
  LocalNow clock = kToday;

  // Saves default preferences with only "move" disabled, so the health win falls back to the
  // rotation even on a movement day.
  void disable_move() {
    Preferences prefs;
    prefs.disabled_kinds = {"move"};
    ASSERT_TRUE(save_preferences(store(), prefs));
  }
  // A win row of an earlier plan, as rotation history.
  void past_win(const std::string& date, const std::string& slot, const std::string& type,
                const std::string& key) {
    // The id follows the "date:slot" form that win() looks up. The zero timestamps and device
    // "other" mark the row as earlier history.
    exec(
        "INSERT INTO daily_action (id, plan_date, slot, action_type, action_key, created_at, "
        "updated_at, device_id) VALUES ('" +
        date + ":" + slot + "', '" + date + "', '" + slot + "', '" + type + "', '" + key +
        "', 0, 0, 'other')");
  }
  // Looks up today's win for a slot by its composite id; results come back as one string, which is
  // why callers join columns with '|'.
  std::string win(const std::string& slot, const std::string& columns) {
    return query("SELECT " + columns + " FROM daily_action WHERE id = '" + clock.today + ":" +
                 slot + "'");
  }
  std::string plan(const std::string& columns) {
    return query("SELECT " + columns + " FROM daily_plan WHERE plan_date = '" + clock.today + "'");
  }
  // Counts recommendation_event rows that match a raw SQL condition; passing "1" counts every row.
  std::int64_t events(const std::string& where) {
    return query_int("SELECT COUNT(*) FROM recommendation_event WHERE " + where);
  }
  // Adds a task due today with importance 1 and returns its id. On failure the EXPECT records the
  // error and an empty id is returned, so the test can go on.
  std::string add(const std::string& title) {
    auto id = add_task(store(), clock, NewTask{title, 1, clock.today, std::nullopt});
    EXPECT_TRUE(id) << id.error().text();
    return id ? *id : "";
  }
};

TEST_F(PlanTest, EnsurePlanWritesThePlanAndThreeWinsOnce) {
  // The first call creates the plan row at clock.now with version 1 and no completion time, tagged
  // with this store's device id.
  ASSERT_TRUE(ensure_plan(store(), clock));
  EXPECT_EQ(plan("time_zone || '|' || created_at || '|' || updated_at || '|' || version || '|' "
                 "|| ifnull(completed_at, 'null') || '|' || device_id"),
            "Etc/UTC|" + std::to_string(clock.now) + "|" + std::to_string(clock.now) + "|1|null|" +
                store().device_id());
  // Fresh store: goal 3, no sessions, a Monday: a movement day with the default activity.
  EXPECT_EQ(
      query("SELECT group_concat(id || '|' || slot || '|' || action_type || '|' || "
            "ifnull(task_id, '-') || '|' || ifnull(action_key, '-') || '|' || "
            "ifnull(minutes, '-') || '|' || state || '|' || version || '|' || "
            "(created_at = updated_at) || '|' || (device_id = '" +
            store().device_id() + "'), ',') FROM (SELECT * FROM daily_action ORDER BY rowid)"),
      "2025-03-10:task|task|empty|-|-|-|open|1|1|1,"
      "2025-03-10:health|health|move|-|walk|15|open|1|1|1,"
      "2025-03-10:good|good|good|-|litter|-|open|1|1|1");

  // A second call an hour later finds the plan already there: still three wins, and updated_at
  // still holds the first call's time, so the existing plan is left untouched.
  ASSERT_TRUE(ensure_plan(store(), advance(clock, kMsPerHour)));
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM daily_action"), 3);
  EXPECT_EQ(plan("updated_at"), std::to_string(clock.now));
}

TEST_F(PlanTest, EnsurePlanRotatesPastKeysOfTheFourteenDaysBefore) {
  // Move is disabled, so the health win uses rotation. Its start, "shoulders", was used exactly 14
  // days before and counts as recent. "eyes" comes next: its 15-day-old use is forgotten and its
  // use as a move key does not count, so it is chosen.
  disable_move();
  past_win("2025-02-24", "health", "health", "shoulders");  // 14 days before: recent
  past_win("2025-03-09", "good", "good", "litter");         // yesterday: recent
  past_win("2025-02-23", "health", "health", "eyes");       // 15 days before: forgotten
  past_win("2025-03-05", "health", "move", "eyes");         // a movement key: not rotation
  ASSERT_TRUE(ensure_plan(store(), clock));
  EXPECT_EQ(win("health", "action_type || '|' || action_key"), "health|eyes");
  // The good rotation starts at "litter", which was used yesterday, so the next id in the list is
  // taken.
  EXPECT_EQ(win("good", "action_key"), "recommend");
}

TEST_F(PlanTest, EnsurePlanAsksTheWeekWhetherToMove) {
  Preferences prefs;
  prefs.activity = "cycle";
  prefs.activity_minutes = 45;
  ASSERT_TRUE(save_preferences(store(), prefs));
  // Yesterday's session: with goal 3 the next movement day is two days on.
  exec(
      "INSERT INTO activity_session (id, session_date, activity, minutes, source, created_at, "
      "updated_at, device_id) VALUES ('s1', '2025-03-09', 'walk', 15, 'plan', 0, 0, 'd')");
  // After yesterday's session with goal 3, today is not a movement day, so the health win takes
  // the day's rotation id.
  ASSERT_TRUE(ensure_plan(store(), clock));
  EXPECT_EQ(win("health", "action_type || '|' || action_key"), "health|shoulders");

  // Two days after the session is a movement day, and the move win carries the saved activity and
  // minutes rather than the defaults.
  LocalNow tomorrow = clock_at("2025-03-11");
  ASSERT_TRUE(ensure_plan(store(), tomorrow));
  EXPECT_EQ(query("SELECT action_type || '|' || action_key || '|' || minutes FROM daily_action "
                  "WHERE id = '2025-03-11:health'"),
            "move|cycle|45");
}

TEST_F(PlanTest, EnsurePlanChoosesTheBestOpenTaskEvenIfSuppressed) {
  exec(
      "INSERT INTO task (id, title, importance, due_date, created_at, updated_at, device_id) "
      "VALUES ('later', 'L', 1, '2025-03-12', 0, 0, 'd'), ('now', 'N', 1, '2025-03-10', 0, 0, "
      "'d'), ('gone', 'G', 2, '2025-03-01', 0, 0, 'd')");
  // 'gone' is overdue with importance 2 and would outscore the others, so deleting it checks that
  // deleted tasks are never candidates.
  exec("UPDATE task SET deleted_at = 1 WHERE id = 'gone'");
  // An active dismissal of 'now' does not stop the plan from choosing it; being due today it
  // scores 80 against 30 for 'later', due in two days.
  ASSERT_TRUE(
      insert_recommendation_event(store(), "task:now", "task", "dismiss", 0, clock.next_day_start));
  ASSERT_TRUE(ensure_plan(store(), clock));
  EXPECT_EQ(win("task", "action_type || '|' || task_id"), "task|now");
}

TEST_F(PlanTest, TodayThatIsNotADateFails) {
  LocalNow bad = clock;
  // That day does not exist in February, so the date check fails before anything is written; the
  // zero plan count shows no partial plan is left.
  bad.today = "2025-02-30";
  auto result = ensure_plan(store(), bad);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "invalid input: today is not a date");
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM daily_plan"), 0);
}

TEST_F(PlanTest, LoadWinsInSlotOrderAndFindWin) {
  // Rows go in in reverse slot order, so the task, health, good order that follows must come from
  // load_wins itself.
  for (const char* slot : {"good", "health", "task"}) past_win("2025-03-01", slot, slot, "k");
  auto wins = load_wins(store(), "2025-03-01");
  ASSERT_TRUE(wins);
  ASSERT_EQ(wins->size(), 3u);
  EXPECT_EQ((*wins)[0].slot, "task");
  EXPECT_EQ((*wins)[1].slot, "health");
  EXPECT_EQ((*wins)[2].slot, "good");

  // A date without wins gives an empty list, not an error.
  auto none = load_wins(store(), "2025-03-02");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  auto found = find_win(store(), "2025-03-01", "health");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (Win{"health", "open", "health", {}, "k", {}}));
  // An unknown slot is reported as not_found rather than as an empty value.
  auto missing = find_win(store(), "2025-03-01", "extra");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), StoreError::not_found());
}

TEST_F(PlanTest, CompletingAndReopeningAMovementWin) {
  // Movement wins use "move:" plus the date as their recommendation key.
  const std::string key = "move:" + clock.today;
  ASSERT_TRUE(ensure_plan(store(), clock));
  // The minutes are changed after planning to show that the session records the win's current
  // minutes, not the planned 15.
  exec("UPDATE daily_action SET minutes = 10 WHERE slot = 'health'");
  LocalNow done_at = advance(clock, kMsPerMinute);
  ASSERT_TRUE(complete_win(store(), done_at, "health"));
  EXPECT_EQ(win("health", "state || '|' || completed_at"), "done|" + std::to_string(done_at.now));
  EXPECT_EQ(query("SELECT session_date || '|' || activity || '|' || minutes || '|' || source || "
                  "'|' || daily_action_id FROM activity_session WHERE deleted_at IS NULL"),
            "2025-03-10|walk|10|plan|2025-03-10:health");
  // Completion writes one complete event under the move key with kind "move".
  EXPECT_EQ(events("rec_key = '" + key + "' AND kind = 'move' AND event_type = 'complete'"), 1);
  const std::string first_session = query("SELECT id FROM activity_session");

  // Dismissals of the key: one still active, one that has run out.
  ASSERT_TRUE(insert_recommendation_event(store(), key, "move", "dismiss", clock.now,
                                          clock.next_day_start));
  // An until time of 1 lies long past, so this dismissal has already run out.
  ASSERT_TRUE(insert_recommendation_event(store(), key, "move", "dismiss", 0, 1));
  LocalNow reopen_at = advance(clock, 2 * kMsPerMinute);
  // Reopening clears the win's completion and soft-deletes the session at the reopen time. It also
  // removes the complete event and the still-active dismissal, but keeps the expired one.
  ASSERT_TRUE(reopen_win(store(), reopen_at, "health"));
  EXPECT_EQ(win("health", "state || '|' || ifnull(completed_at, 'null')"), "open|null");
  EXPECT_EQ(query("SELECT deleted_at FROM activity_session"), std::to_string(reopen_at.now));
  EXPECT_EQ(events("event_type = 'complete'"), 0);
  EXPECT_EQ(events("event_type = 'dismiss'"), 1);
  EXPECT_EQ(events("until_ms = 1"), 1);

  // Completing again creates a fresh session instead of reviving the deleted one, so exactly one
  // live session remains, with a new id.
  ASSERT_TRUE(complete_win(store(), advance(clock, 3 * kMsPerMinute), "health"));
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM activity_session WHERE deleted_at IS NULL"), 1);
  EXPECT_NE(query("SELECT id FROM activity_session WHERE deleted_at IS NULL"), first_session);
}

TEST_F(PlanTest, CompleteWinOutcomes) {
  // With move disabled, the health win is a plain health win.
  disable_move();
  ASSERT_TRUE(ensure_plan(store(), clock));

  // The task win is "empty" because the store has no tasks.
  auto empty = complete_win(store(), clock, "task");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().text(), "invalid input: this win has nothing to complete");

  ASSERT_TRUE(complete_win(store(), clock, "good"));
  const std::string good_after = win("good", "version || updated_at");
  // Completing a win that is already done succeeds as a no-op: its version and updated_at stay the
  // same, and no second event is written.
  ASSERT_TRUE(complete_win(store(), advance(clock, 1000), "good"));  // already done
  EXPECT_EQ(win("good", "version || updated_at"), good_after);
  EXPECT_EQ(events("rec_key = 'good:2025-03-10' AND event_type = 'complete'"), 1);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM activity_session"), 0);  // not a movement win

  exec("UPDATE daily_action SET state = 'skipped' WHERE slot = 'health'");
  // A skipped win can still be completed, and it gets exactly one event under "health:" plus the
  // date.
  ASSERT_TRUE(complete_win(store(), clock, "health"));
  EXPECT_EQ(win("health", "state"), "done");
  EXPECT_EQ(events("rec_key = 'health:2025-03-10'"), 1);

  // A task win without a task id cannot be acted on. Both commands report not_found, just as they
  // do for a slot that has no win.
  exec("UPDATE daily_action SET action_type = 'task', task_id = NULL WHERE slot = 'task'");
  // complete_win and reopen_win share one signature, so their addresses fit in one initializer
  // list.
  for (auto* op : {&complete_win, &reopen_win}) {
    auto no_task = op(store(), clock, "task");
    ASSERT_FALSE(no_task);
    EXPECT_EQ(no_task.error(), StoreError::not_found());
    auto no_win = op(store(), clock, "other");
    ASSERT_FALSE(no_win);
    EXPECT_EQ(no_win.error(), StoreError::not_found());
  }
}

TEST_F(PlanTest, TaskWinsGoThroughTheirTask) {
  std::string id = add("Report");
  // No ensure_plan call comes first: the plan is built along the way, and its task win picks this
  // task, the only one open. Completing the win also marks the task done.
  ASSERT_TRUE(complete_win(store(), clock, "task"));
  EXPECT_EQ(query("SELECT status FROM task"), "done");
  EXPECT_EQ(win("task", "state"), "done");
  EXPECT_EQ(events("rec_key = 'task:" + id + "' AND event_type = 'complete'"), 1);
  ASSERT_TRUE(reopen_win(store(), clock, "task"));
  EXPECT_EQ(query("SELECT status FROM task"), "open");
  EXPECT_EQ(win("task", "state"), "open");
  // Reopening deletes the complete event, which leaves no recommendation events at all.
  EXPECT_EQ(events("1"), 0);

  // Deleted behind the win's back: completing the win reports the missing task.
  exec("UPDATE task SET deleted_at = 1");
  // Once the task is deleted, the win's task can no longer be found, so the command reports
  // not_found.
  auto gone = complete_win(store(), clock, "task");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), StoreError::not_found());
}

TEST_F(PlanTest, PlanCompletionFollowsTheWins) {
  add("Report");
  // Only two of the three wins are done, so the plan's completion stays null.
  for (const char* slot : {"task", "health"}) ASSERT_TRUE(complete_win(store(), clock, slot));
  EXPECT_EQ(plan("ifnull(completed_at, 'null')"), "null");
  LocalNow last = advance(clock, 1000);
  // The last win to finish sets the plan's completed_at to that win's time.
  ASSERT_TRUE(complete_win(store(), last, "good"));
  EXPECT_EQ(plan("completed_at"), std::to_string(last.now));
  // Reopening any win clears the completion again and stamps the plan's updated_at with the reopen
  // time.
  ASSERT_TRUE(reopen_win(store(), advance(clock, 2000), "health"));
  EXPECT_EQ(plan("ifnull(completed_at, 'null')"), "null");
  EXPECT_EQ(plan("updated_at"), std::to_string(clock.now + 2000));
}

TEST_F(PlanTest, EasyDayCountsOnlyWinsLeftInPlay) {
  ASSERT_TRUE(ensure_plan(store(), clock));  // task win empty: no tasks
  exec("UPDATE daily_action SET state = 'skipped' WHERE slot = 'good'");
  ASSERT_TRUE(complete_win(store(), clock, "health"));
  EXPECT_EQ(plan("ifnull(completed_at, 'null')"), "null");  // no easy day: three count
  ASSERT_TRUE(reopen_win(store(), clock, "health"));
  exec("UPDATE daily_action SET state = 'skipped' WHERE slot = 'good'");
  // An easy_day row for the date changes what counts. Only health is then left in play, so
  // completing it completes the plan at that moment.
  exec(
      "INSERT INTO easy_day (plan_date, applied_at, good_was_open, device_id) "
      "VALUES ('2025-03-10', 0, 1, 'd')");
  ASSERT_TRUE(complete_win(store(), clock, "health"));
  EXPECT_EQ(plan("completed_at"), std::to_string(clock.now));

  // Everything set aside: nothing counts, and nothing is ever complete.
  auto tx = sql::Transaction::begin(store().db());
  ASSERT_TRUE(tx);
  exec("UPDATE daily_action SET state = 'skipped'");
  // With every win skipped nothing is left in play, and an empty count never makes the plan
  // complete.
  ASSERT_TRUE(update_plan_completion(*tx, clock.today, clock.now));
  ASSERT_TRUE(tx->commit());
  EXPECT_EQ(plan("ifnull(completed_at, 'null')"), "null");
}

TEST_F(PlanTest, CompleteWinIsAllOrNothing) {
  ASSERT_TRUE(ensure_plan(store(), clock));  // the health win is a movement win
  // The trigger aborts any insert into recommendation_event, so a completion that needs an event
  // fails partway.
  exec(
      "CREATE TRIGGER fail_event BEFORE INSERT ON recommendation_event "
      "BEGIN SELECT RAISE(ABORT, 'event refused'); END");
  auto result = complete_win(store(), advance(clock, 1000), "health");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), StoreError::Kind::Database);
  // The win, the session table and the plan all keep their earlier values, so the win update and
  // session insert roll back together with the refused event.
  EXPECT_EQ(win("health", "state || version || ifnull(completed_at, '-')"), "open1-");
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM activity_session"), 0);
  EXPECT_EQ(plan("version"), "1");
}

TEST_F(PlanTest, ReplaceWinTakesTheNextUnusedId) {
  disable_move();
  ASSERT_TRUE(ensure_plan(store(), clock));
  // Used recently in any action type: a movement row's key counts here.
  past_win("2025-03-05", "health", "move", "eyes");
  LocalNow at = advance(clock, 1000);
  // Replacing walks on from "shoulders". "eyes" is recent through the move row, unlike in
  // ensure_plan's rotation, so "bedtime" is chosen; the version rises to 2 and updated_at takes
  // the call time.
  ASSERT_TRUE(replace_win(store(), at, "health"));
  EXPECT_EQ(win("health", "action_key || '|' || state || '|' || version || '|' || updated_at"),
            "bedtime|open|2|" + std::to_string(at.now));
  // Replacement writes no recommendation events.
  EXPECT_EQ(events("1"), 0);

  // The last good id starts again at the front, skipping recent ids.
  exec(
      "UPDATE daily_action SET action_key = 'let_ahead', state = 'done', completed_at = 5 "
      "WHERE slot = 'good'");
  past_win("2025-03-09", "good", "good", "thank");
  // The replacement also reopens the win: its state goes back to open and completed_at is cleared.
  ASSERT_TRUE(replace_win(store(), clock, "good"));
  EXPECT_EQ(win("good", "action_key || '|' || state || '|' || ifnull(completed_at, 'null')"),
            "family|open|null");
}

TEST_F(PlanTest, ReplaceWinRefusals) {
  ASSERT_TRUE(ensure_plan(store(), clock));  // task "empty", health "move"
  for (const char* slot : {"task", "health"}) {
    auto result = replace_win(store(), clock, slot);
    ASSERT_FALSE(result) << slot;
    EXPECT_EQ(result.error().text(), "invalid input: this win cannot be replaced") << slot;
  }
  // Even a task win that holds a real task cannot be replaced.
  add("Report");
  auto task = replace_win(store(), clock, "task");
  ASSERT_FALSE(task);
  EXPECT_EQ(task.error().text(), "invalid input: this win cannot be replaced");

  // A win without a key has nothing to walk on from, which is reported as not_found.
  exec("UPDATE daily_action SET action_key = NULL WHERE slot = 'good'");
  auto no_key = replace_win(store(), clock, "good");
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error(), StoreError::not_found());
  auto no_win = replace_win(store(), clock, "other");
  ASSERT_FALSE(no_win);
  EXPECT_EQ(no_win.error(), StoreError::not_found());
}

TEST_F(PlanTest, RebuildOnlyAnUntouchedPlan) {
  ASSERT_TRUE(ensure_plan(store(), clock));
  ASSERT_EQ(win("health", "action_type"), "move");
  disable_move();  // what onboarding might have changed
  // The untouched plan is rebuilt from the new preferences: the health win is fresh at version 1,
  // and the plan's created_at moves to the rebuild time.
  ASSERT_TRUE(rebuild_plan_if_untouched(store(), advance(clock, 1000)));
  EXPECT_EQ(win("health", "action_type || '|' || version"), "health|1");
  EXPECT_EQ(plan("created_at"), std::to_string(clock.now + 1000));

  // A touched win keeps the plan.
  Preferences prefs;
  // Default preferences re-enable move, so a rebuild would produce a move win again; the health
  // win staying "health" shows that no rebuild happened.
  ASSERT_TRUE(save_preferences(store(), prefs));
  ASSERT_TRUE(complete_win(store(), clock, "good"));
  ASSERT_TRUE(rebuild_plan_if_untouched(store(), clock));
  EXPECT_EQ(win("health", "action_type"), "health");

  // So does an easy day, even with every win open.
  ASSERT_TRUE(reopen_win(store(), clock, "good"));
  exec(
      "INSERT INTO easy_day (plan_date, applied_at, good_was_open, device_id) "
      "VALUES ('2025-03-10', 0, 0, 'd')");
  ASSERT_TRUE(rebuild_plan_if_untouched(store(), clock));
  EXPECT_EQ(win("health", "action_type"), "health");
}

// Another client (the mobile app shares the schema) may write today's wins without the plan
// row. Building the plan must keep them and add only what is missing; before, the wins were
// inserted again and every command of the day failed on the duplicate ids.
TEST_F(PlanTest, WinsWrittenWithoutTheirPlanRowAreKept) {
  // Each prefix holds id, date, slot, type, task id, key and minutes; each case appends state,
  // created_at, updated_at and device 'm'.
  const std::string good = "('2025-03-10:good', '2025-03-10', 'good', 'good', NULL, 'call', NULL, ";
  const std::string health =
      "('2025-03-10:health', '2025-03-10', 'health', 'health', NULL, 'water', NULL, ";
  const std::string task = "('2025-03-10:task', '2025-03-10', 'task', 'empty', NULL, NULL, NULL, ";
  struct Case {
    const char* name;
    std::string rows;
    const char* slots_after;  // slot:state:device, in slot order
    bool complete;
  } cases[] = {
      {"all three, all done",
       task + "'done', 1, 1, 'm'), " + health + "'done', 1, 1, 'm'), " + good +
           "'done', 1, 1, 'm')",
       "task:done:m,health:done:m,good:done:m", true},
      {"only the good deed", good + "'done', 1, 1, 'm')",
       "task:open:here,health:open:here,good:done:m", false},
  };
  for (const Case& c : cases) {
    // Both tables are emptied so each case starts from only its own rows.
    exec("DELETE FROM daily_action; DELETE FROM daily_plan;");
    exec(
        "INSERT INTO daily_action (id, plan_date, slot, action_type, task_id, action_key, minutes, "
        "state, created_at, updated_at, device_id) VALUES " +
        c.rows);
    ASSERT_TRUE(get_today(store(), clock, std::nullopt)) << c.name;
    // Rows from device 'm' show as "m", and rows written by this store show as "here".
    EXPECT_EQ(query("SELECT group_concat(slot || ':' || state || ':' || "
                    "CASE device_id WHEN 'm' THEN 'm' ELSE 'here' END, ',') FROM (SELECT * FROM "
                    "daily_action ORDER BY CASE slot WHEN 'task' THEN 0 WHEN 'health' THEN 1 ELSE "
                    "2 END)"),
              c.slots_after)
        << c.name;
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM daily_plan"), 1) << c.name;
    // The plan is complete only when the kept rows already finish every win.
    EXPECT_EQ(plan("completed_at IS NOT NULL"), c.complete ? "1" : "0") << c.name;
    // The rest of the day works as usual.
    EXPECT_TRUE(add_task(store(), clock, NewTask{"Later", 1, std::nullopt, std::nullopt}))
        << c.name;
    // Responding to today's good win works whichever device wrote that win.
    EXPECT_TRUE(respond(store(), clock, "good:" + clock.today, "dismiss")) << c.name;
  }
}

// Another process builds today's plan at the same moment: its write transaction is open when
// this one looks. Whoever waits must find the other's plan and succeed without a second one.
TEST_F(PlanTest, PlanBuiltByAnotherProcessMeanwhileIsTakenAsItIs) {
  struct Case {
    const char* name;
    std::function<bool()> succeeds;
  } cases[] = {
      {"ensure_plan", [&] { return ensure_plan(store(), clock).has_value(); }},
      {"get_today", [&] { return get_today(store(), clock, std::nullopt).has_value(); }},
      {"add_task",
       [&] {
         return add_task(store(), clock, NewTask{"Tea", 1, std::nullopt, std::nullopt}).has_value();
       }},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM daily_action; DELETE FROM daily_plan;");
    // A second connection to the store's database file plays the part of the other process.
    auto other = sql::Connection::open((dir() / "kestro.db").string());
    ASSERT_TRUE(other);
    // BEGIN IMMEDIATE takes the write lock at once, so the other plan and its wins stay
    // uncommitted and the database stays locked until COMMIT.
    ASSERT_TRUE(other->exec(
        "BEGIN IMMEDIATE; "
        "INSERT INTO daily_plan (plan_date, time_zone, created_at, updated_at, device_id) "
        "VALUES ('2025-03-10', 'Etc/UTC', 1, 1, 'other'); "
        "INSERT INTO daily_action (id, plan_date, slot, action_type, action_key, created_at, "
        "updated_at, device_id) VALUES "
        "('2025-03-10:task', '2025-03-10', 'task', 'empty', NULL, 1, 1, 'other'), "
        "('2025-03-10:health', '2025-03-10', 'health', 'health', 'water', 1, 1, 'other'), "
        "('2025-03-10:good', '2025-03-10', 'good', 'good', 'call', 1, 1, 'other');"));
    bool succeeded = false;
    // The command runs on its own thread because it must wait for the other connection's lock;
    // succeeded is read only after join.
    std::thread command([&] { succeeded = c.succeeds(); });
    // The pause lets the command reach the locked database before the other transaction commits.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(other->exec("COMMIT"));
    command.join();
    EXPECT_TRUE(succeeded) << c.name;
    // The stored plan is the other connection's, with no second plan and no extra wins, and the
    // good key it wrote is kept.
    EXPECT_EQ(plan("device_id"), "other") << c.name;
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM daily_action"), 3) << c.name;
    EXPECT_EQ(win("good", "action_key"), "call") << c.name;
  }
}

}  // namespace
}  // namespace kestro
