/*
 * Tests that completing a repeating task adds exactly one live successor, which copies the task
 * and takes the next due date from its rule. They also check that reopening, deleting, restoring,
 * editing, easy days and completions made by other clients keep that link right. RepeatSeriesTest
 * calls add_task, complete_task, reopen_task and catch_up_series on a store whose clock starts on
 * Monday 2025-03-10, then reads the results back with raw SQL on task and task_repeat. A
 * successor's task_repeat row names the task it continues in continues_task_id. Looping tests
 * first clear the tables they touch, so each case starts from an empty store. The daylight-saving
 * test has no fixture: it opens a fresh store for each case and sets the process time zone itself.
 */
#include "core/engine/repeat_series.h"

#include <cstdlib>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "core/engine/easy_day.h"
#include "core/engine/plan.h"
#include "core/engine/respond.h"
#include "core/engine/task_actions.h"
#include "core/engine/today.h"
#include "core/engine/vocabulary.h"
#include "core/store/preferences.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::clock_at;
using testing::StoreTest;

// Rules of fixed kinds carry no interval, so rule_of reads their interval_days as null; only the
// kEveryDays cases below pass one.
constexpr RepeatRule kWeekly{RepeatKind::kWeekly, std::nullopt};
constexpr RepeatRule kDaily{RepeatKind::kDaily, std::nullopt};
constexpr RepeatRule kWeekdays{RepeatKind::kWeekdays, std::nullopt};
constexpr RepeatRule kMonthly{RepeatKind::kMonthly, std::nullopt};

// Only the title, due date and rule are set; the other fields keep their defaults, and tests set
// importance or estimate themselves when they need them.
NewTask repeating(std::string title, std::optional<std::string> due, RepeatRule rule) {
  NewTask task;
  task.title = std::move(title);
  task.due_date = std::move(due);
  task.repeat = rule;
  return task;
}

class RepeatSeriesTest : public StoreTest {
 protected:
  // Tests reassign this to change the day or the instant, and every helper reads its current
  // value, so a reassignment affects each later call.
  LocalNow clock = clock_at("2025-03-10");  // a Monday

  // On failure the error is recorded and "" is returned, so later queries on that id match no row
  // instead of stopping the test.
  std::string add(const NewTask& task) {
    auto id = add_task(store(), clock, task);
    EXPECT_TRUE(id) << id.error().text();
    return id ? *id : "";
  }
  // Returns how many successors catch_up_series added, or -1 on failure, so an expectation of 0 or
  // more also fails visibly.
  std::int64_t catch_up() {
    auto added = catch_up_series(store(), clock);
    EXPECT_TRUE(added) << added.error().text();
    return added ? *added : -1;
  }
  void complete(const std::string& id) {
    auto done = complete_task(store(), clock, id);
    EXPECT_TRUE(done) << done.error().text();
  }
  void reopen(const std::string& id) {
    auto opened = reopen_task(store(), clock, id);
    EXPECT_TRUE(opened) << opened.error().text();
  }
  // The live task that continues `id`, or "".
  std::string successor(const std::string& id) {
    // Deleted successors are left out by the deleted_at filter, so after a reopen takes a
    // successor back, or the user deletes it, this returns "".
    return query(
        "SELECT r.task_id FROM task_repeat r JOIN task t ON t.id = r.task_id "
        "WHERE r.continues_task_id = '" +
        id + "' AND t.deleted_at IS NULL");
  }
  std::int64_t open_count() {
    return query_int("SELECT COUNT(*) FROM task WHERE status = 'open' AND deleted_at IS NULL");
  }
  // ifnull turns NULL into the text 'null', so expectations compare against "null". The column
  // name is spliced into the SQL unquoted.
  std::string field(const std::string& id, const std::string& column) {
    return query("SELECT ifnull(" + column + ", 'null') FROM task WHERE id = '" + id + "'");
  }
  // Joins rule, interval_days, month_day and deleted_at with '|'. For example,
  // "weekly|null|10|live" means weekly, no interval, day 10 of the month, not deleted. It returns
  // "" when the task has no rule row.
  std::string rule_of(const std::string& id) {
    return query(
        "SELECT rule || '|' || ifnull(interval_days, 'null') || '|' || month_day || "
        "'|' || ifnull(deleted_at, 'live') FROM task_repeat WHERE task_id = '" +
        id + "'");
  }
  // A client that knows nothing of repeats marks the task done, as the mobile app does.
  void complete_elsewhere(const std::string& id, EpochMs at = 1) {
    // Marks the task done directly in the task table and touches no task_repeat row, so only a
    // later catch_up_series can notice the completion and continue the series.
    exec("UPDATE task SET status = 'done', completed_at = " + std::to_string(at) +
         ", updated_at = " + std::to_string(at) + ", version = version + 1 WHERE id = '" + id +
         "'");
  }
};

// Invariant 2: the successor copies the task and follows its rule.
TEST_F(RepeatSeriesTest, CompletingAddsOneSuccessorThatCopiesTheTask) {
  // The due date is Monday 2025-03-10 and the rule is weekly, so the successor is due 2025-03-17,
  // with version 1, postponed_count 0 and created_at at the clock's instant.
  NewTask task = repeating("Water the plants", "2025-03-10", kWeekly);
  task.importance = 2;
  task.estimate_minutes = 15;
  const std::string id = add(task);
  complete(id);

  const std::string next = successor(id);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(query("SELECT title || '|' || importance || '|' || due_date || '|' || "
                  "estimate_minutes || '|' || status || '|' || version || '|' || "
                  "postponed_count || '|' || created_at FROM task WHERE id = '" +
                  next + "'"),
            "Water the plants|2|2025-03-17|15|open|1|0|" + std::to_string(clock.now));
  // The month day 10 comes from the due date's day, although a weekly rule does not use it.
  EXPECT_EQ(rule_of(next), "weekly|null|10|live");
  EXPECT_EQ(open_count(), 1);

  // Completing again (another window, a retry) adds nothing.
  complete(id);
  // Two rows: the original and its single successor.
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), 2);
}

// Each path completes through a different entry point; the task win path ignores the id, because
// complete_win acts on today's task slot.
TEST_F(RepeatSeriesTest, EveryWayOfCompletingContinuesTheSeries) {
  struct Path {
    const char* name;
    std::function<StoreResult<void>(Store&, const LocalNow&, const std::string&)> complete;
  };
  const Path paths[] = {
      {"task list",
       [](Store& s, const LocalNow& c, const std::string& id) { return complete_task(s, c, id); }},
      {"next-action card",
       [](Store& s, const LocalNow& c, const std::string& id) {
         return respond(s, c, task_key(id), "complete");
       }},
      {"task win",
       [](Store& s, const LocalNow& c, const std::string&) { return complete_win(s, c, "task"); }},
  };
  for (const Path& path : paths) {
    // The plan tables are cleared too, so today's task slot is chosen afresh for the new task,
    // which is then the only one.
    exec(
        "DELETE FROM task; DELETE FROM task_repeat; DELETE FROM daily_action; "
        "DELETE FROM daily_plan");
    // The only task, so today's task win holds it.
    const std::string id = add(repeating("Stretch", clock.today, kDaily));
    ASSERT_EQ(query("SELECT task_id FROM daily_action WHERE slot = 'task'"), id) << path.name;
    auto done = path.complete(store(), clock, id);
    ASSERT_TRUE(done) << path.name << ": " << done.error().text();
    const std::string next = successor(id);
    ASSERT_FALSE(next.empty()) << path.name;
    // A daily rule on 2025-03-10 gives 2025-03-11.
    EXPECT_EQ(field(next, "due_date"), "2025-03-11") << path.name;
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), 2) << path.name;
    // The done win keeps the completed occurrence.
    EXPECT_EQ(query("SELECT task_id || '|' || state FROM daily_action WHERE slot = 'task'"),
              id + "|done")
        << path.name;
  }
}

TEST_F(RepeatSeriesTest, TasksThatDoNotRepeatGetNoSuccessor) {
  NewTask plain;
  plain.title = "Once";
  const std::string id = add(plain);
  complete(id);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), 1);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task_repeat"), 0);
}

// Invariant 1 across processes: both completions run at once on their own connections.
TEST_F(RepeatSeriesTest, TwoConnectionsCompletingAtOnceMakeExactlyOneSuccessor) {
  // A monthly rule on the 10th gives 2025-04-10; both completions run on separate connections to
  // the same store directory.
  const std::string id = add(repeating("Pay rent", "2025-03-10", kMonthly));
  auto other = open_store(dir());
  ASSERT_TRUE(other) << other.error().text();
  StoreResult<void> first, second;
  // The lambdas capture by reference; both threads are joined before first and second are read.
  std::thread a([&] { first = complete_task(store(), clock, id); });
  std::thread b([&] { second = complete_task(*other, clock, id); });
  a.join();
  b.join();
  ASSERT_TRUE(first) << first.error().text();
  ASSERT_TRUE(second) << second.error().text();
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task_repeat WHERE continues_task_id = '" + id + "'"),
            1);
  EXPECT_EQ(field(successor(id), "due_date"), "2025-04-10");
  // Both completions report success, but only one complete event is recorded and only one
  // successor row exists.
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM recommendation_event WHERE event_type = 'complete'"),
            1);
}

// Invariant 3.
TEST_F(RepeatSeriesTest, ReopeningTakesBackOnlyAnUntouchedSuccessor) {
  // An untouched successor is taken back by soft-deleting it at clock.now and removing its
  // task_repeat row. Deleting a task, by contrast, keeps its rule row and only marks it deleted.
  const std::string id = add(repeating("Water the plants", "2025-03-10", kWeekly));
  complete(id);
  const std::string first = successor(id);
  reopen(id);
  EXPECT_EQ(field(id, "status"), "open");
  EXPECT_EQ(field(first, "deleted_at"), std::to_string(clock.now));
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task_repeat WHERE task_id = '" + first + "'"), 0);
  EXPECT_EQ(open_count(), 1);

  // Completing again continues the task afresh.
  complete(id);
  const std::string second = successor(id);
  ASSERT_FALSE(second.empty());
  // Completing again makes a new successor with a new id; the deleted one is not revived.
  EXPECT_NE(second, first);

  // Once the successor is edited, it is the user's: reopening leaves it, and completing
  // again adds no third occurrence.
  NewTask edited = repeating("Water the plants and the herbs", "2025-03-17", kWeekly);
  // After the edit, the successor no longer counts as untouched: reopening leaves it live, and a
  // third completion adds nothing. That gives three rows: the original, the first successor
  // (deleted), and the edited one.
  ASSERT_TRUE(edit_task(store(), clock, second, edited));
  reopen(id);
  EXPECT_EQ(field(second, "deleted_at"), "null");
  complete(id);
  EXPECT_EQ(open_count(), 1);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), 3);
}

// A postponement counts as touching the successor, and so does completing it, which also makes
// that successor continue its own series.
TEST_F(RepeatSeriesTest, ReopeningKeepsASuccessorThatWasPostponedOrCompleted) {
  const std::string postponed = add(repeating("Walk", "2025-03-10", kDaily));
  complete(postponed);
  ASSERT_TRUE(respond(store(), clock, task_key(successor(postponed)), "postpone"));
  reopen(postponed);
  EXPECT_EQ(field(successor(postponed), "status"), "open");

  const std::string chained = add(repeating("Read", "2025-03-10", kDaily));
  complete(chained);
  const std::string next = successor(chained);
  complete(next);
  reopen(chained);
  EXPECT_EQ(field(next, "status"), "done");
  EXPECT_EQ(field(next, "deleted_at"), "null");
}

TEST_F(RepeatSeriesTest, ReopeningGivesTheTaskWinBackWhenItHeldTheSuccessor) {
  const std::string id = add(repeating("Stretch", clock.today, kDaily));
  complete(id);
  const std::string next = successor(id);
  // The next day's plan chooses the successor; then the completed one is reopened.
  clock = clock_at("2025-03-11");
  ASSERT_TRUE(ensure_plan(store(), clock));
  ASSERT_EQ(query("SELECT task_id FROM daily_action WHERE id = '2025-03-11:task'"), next);
  // Reopening the completed task takes back the untouched successor, and the slot goes back to the
  // reopened task.
  reopen(id);
  EXPECT_EQ(query("SELECT task_id FROM daily_action WHERE id = '2025-03-11:task'"), id);
}

TEST_F(RepeatSeriesTest, DeletingStopsTheSeriesAndRestoringBringsTheRuleBack) {
  const std::string id = add(repeating("Water the plants", "2025-03-10", kWeekly));
  // Deleting marks the rule row deleted at clock.now rather than removing it. The deleted task can
  // then be neither completed (not_found) nor caught up, and restoring it brings the same rule
  // back.
  ASSERT_TRUE(delete_task(store(), clock, id));
  EXPECT_EQ(rule_of(id), "weekly|null|10|" + std::to_string(clock.now));
  EXPECT_EQ(complete_task(store(), clock, id).error(), StoreError::not_found());
  EXPECT_EQ(catch_up(), 0);

  ASSERT_TRUE(restore_task(store(), clock, id));
  EXPECT_EQ(rule_of(id), "weekly|null|10|live");
  complete(id);
  EXPECT_FALSE(successor(id).empty());
}

TEST_F(RepeatSeriesTest, ARuleRemovedByAnEditStaysRemovedAfterDeleteAndRestore) {
  const std::string id = add(repeating("Water the plants", "2025-03-10", kWeekly));
  NewTask never;
  never.title = "Water the plants";
  never.due_date = "2025-03-10";
  // Editing with no repeat removes the rule. The clock then moves before the delete and restore,
  // and the restore does not bring the rule back, so completing adds no successor.
  ASSERT_TRUE(edit_task(store(), clock, id, never));
  clock = clock_at("2025-03-10", 700);
  ASSERT_TRUE(delete_task(store(), clock, id));
  ASSERT_TRUE(restore_task(store(), clock, id));
  complete(id);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), 1);
}

// Invariant 1: a deleted successor answers the completion it was made for, not a later one.
TEST_F(RepeatSeriesTest, ADeletedSuccessorEndsOnlyTheCompletionItContinued) {
  struct Path {
    const char* name;
    std::function<void(const std::string&)> complete_again;
  };
  // Two ways to complete again after a reopen: here, or by another client followed by catch-up,
  // which must add exactly one successor.
  const Path paths[] = {
      {"completed here", [this](const std::string& id) { complete(id); }},
      {"completed by another client",
       [this](const std::string& id) {
         complete_elsewhere(id, clock.now);
         EXPECT_EQ(catch_up(), 1);
       }},
  };
  for (const Path& path : paths) {
    exec("DELETE FROM task; DELETE FROM task_repeat");
    clock = clock_at("2025-03-10");
    const std::string id = add(repeating("Water the plants", "2025-03-10", kWeekly));
    complete(id);
    const std::string deleted = successor(id);
    // Deleting the successor ends this completion's series: catch-up adds none, completing the
    // done task again adds none, and no task stays open.
    ASSERT_TRUE(delete_task(store(), clock, deleted)) << path.name;
    // The user removed it: neither the next start nor another completion brings it back.
    EXPECT_EQ(catch_up(), 0) << path.name;
    complete(id);
    EXPECT_EQ(open_count(), 0) << path.name;

    clock = clock_at("2025-03-10", 700);
    // A reopen followed by a new completion is a fresh completion. It gets a new successor, due
    // 2025-03-17 from the weekly rule on 2025-03-10, which is neither the deleted one nor repeated
    // by catch-up.
    reopen(id);
    path.complete_again(id);
    const std::string next = successor(id);
    ASSERT_FALSE(next.empty()) << path.name;
    EXPECT_NE(next, deleted) << path.name;
    EXPECT_EQ(field(next, "due_date"), "2025-03-17") << path.name;
    EXPECT_EQ(catch_up(), 0) << path.name;
    EXPECT_EQ(open_count(), 1) << path.name;
  }
}

TEST_F(RepeatSeriesTest, AnotherClientsCompletionIsCaughtUpOnce) {
  // The weekly task is due on Monday 2025-03-03, and the daily one has no due date; another client
  // completes both.
  const std::string weekly = add(repeating("Water the plants", "2025-03-03", kWeekly));
  const std::string undated = add(repeating("Tidy the desk", std::nullopt, kDaily));
  complete_elsewhere(weekly);
  complete_elsewhere(undated);

  // Today becomes Wednesday 2025-03-12. The weekly next date after 03-03 is 03-10, which is before
  // today, so it moves to 03-17. The undated daily task gets 03-13, and a second catch-up adds
  // nothing.
  clock = clock_at("2025-03-12");  // opened again two days later
  EXPECT_EQ(catch_up(), 2);
  // After the due date and not before today; undated: the first day after today.
  EXPECT_EQ(field(successor(weekly), "due_date"), "2025-03-17");
  EXPECT_EQ(field(successor(undated), "due_date"), "2025-03-13");
  EXPECT_EQ(catch_up(), 0);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), 4);
}

TEST_F(RepeatSeriesTest, EditingADoneTaskToRepeatContinuesItAtOnce) {
  NewTask plain;
  plain.title = "Pay rent";
  plain.due_date = "2025-01-31";
  const std::string id = add(plain);
  complete(id);
  // The task was already done, so adding a monthly rule continues it at once. From 2025-01-31,
  // February would give the 28th, which is before today 2025-03-10, so the next date is
  // 2025-03-31, and the month day 31 is kept.
  ASSERT_TRUE(edit_task(store(), clock, id, repeating("Pay rent", "2025-01-31", kMonthly)));
  EXPECT_EQ(field(successor(id), "due_date"), "2025-03-31");
  EXPECT_EQ(rule_of(successor(id)), "monthly|null|31|live");
}

TEST_F(RepeatSeriesTest, AMonthlySeriesKeepsItsDayUntilTheDueDateIsMovedOffIt) {
  // January 31 monthly gives February 28, because February has no 31st; the rule keeps 31 while
  // the due date shows the 28th.
  clock = clock_at("2025-01-31");
  const std::string id = add(repeating("Pay rent", "2025-01-31", kMonthly));
  complete(id);
  const std::string february = successor(id);
  ASSERT_EQ(field(february, "due_date"), "2025-02-28");
  // A title edit keeps the 31st although the occurrence falls on the 28th.
  ASSERT_TRUE(
      edit_task(store(), clock, february, repeating("Pay the rent", "2025-02-28", kMonthly)));
  EXPECT_EQ(rule_of(february), "monthly|null|31|live");
  // Moving it to the 27th starts the series on the 27th.
  ASSERT_TRUE(
      edit_task(store(), clock, february, repeating("Pay the rent", "2025-02-27", kMonthly)));
  EXPECT_EQ(rule_of(february), "monthly|null|27|live");
}

// Invariant 2: an easy day moves one occurrence; the series keeps its rhythm, also through
// an edit that re-sends the moved date and a second easy day that moves it again.
TEST_F(RepeatSeriesTest, AnOccurrenceMovedByEasyDaysLeavesTheSeriesOnItsDays) {
  // If redated is set, the user's edit gives the moved occurrence that date, and the series then
  // follows it. Otherwise, the expected date keeps the series on its original days from
  // 2025-03-10.
  struct Case {
    const char* name;
    RepeatRule rule;
    const char* redated;  // a due date the user gives the moved occurrence; nullptr: none
    const char* expected;
  };
  const Case cases[] = {
      {"weekly stays on Mondays", kWeekly, nullptr, "2025-03-17"},
      {"every 10 days keeps its phase", {RepeatKind::kEveryDays, 10}, nullptr, "2025-03-20"},
      {"monthly stays on the 10th", kMonthly, nullptr, "2025-04-10"},
      {"weekly follows a date the user chose", kWeekly, "2025-03-13", "2025-03-20"},
      {"monthly follows a date the user chose", kMonthly, "2025-03-13", "2025-04-13"},
  };
  for (const Case& c : cases) {
    exec(
        "DELETE FROM task; DELETE FROM task_repeat; DELETE FROM daily_action; "
        "DELETE FROM daily_plan; DELETE FROM easy_day; DELETE FROM easy_day_move");
    // Each case also clears the easy-day tables, so the first apply_easy_day of this case is not
    // affected by the previous one.
    clock = clock_at("2025-03-10");  // a Monday
    NewTask anchor;
    anchor.title = "File the taxes";
    anchor.importance = 2;
    anchor.due_date = clock.today;
    add(anchor);
    const std::string id = add(repeating("Water the plants", clock.today, c.rule));

    // The easy day moves the repeating task from 2025-03-10 to 2025-03-11.
    ASSERT_TRUE(apply_easy_day(store(), clock, {})) << c.name;
    ASSERT_EQ(field(id, "due_date"), "2025-03-11") << c.name;
    // The interface sends the whole task back with every edit.
    auto fields = task_fields(store(), id);
    ASSERT_TRUE(fields && *fields) << c.name;
    // The edit sends back the moved date, or the user's date, along with a new estimate.
    NewTask edited = **fields;
    edited.estimate_minutes = 45;
    if (c.redated) edited.due_date = c.redated;
    ASSERT_TRUE(edit_task(store(), clock, id, edited)) << c.name;

    clock = clock_at("2025-03-11");
    // A second easy day moves 03-11 to 03-12. A redated task stays on its own date, 03-13.
    ASSERT_TRUE(apply_easy_day(store(), clock, {})) << c.name;
    const std::string due = field(id, "due_date");
    ASSERT_EQ(due, c.redated ? c.redated : "2025-03-12") << c.name;

    // Completing on the due date itself. Examples: weekly from Monday 03-10 gives 03-17; every 10
    // days gives 03-20; monthly on the 10th gives 04-10; with the user's 03-13, weekly gives 03-20
    // and monthly gives 04-13.
    clock = clock_at(due);
    complete(id);
    EXPECT_EQ(field(successor(id), "due_date"), c.expected) << c.name;
  }
}

// Nothing is stored past 9999-12-31, the last date the program reads back.
TEST_F(RepeatSeriesTest, TheSeriesEndsAtTheLastDateTheProgramAccepts) {
  struct Case {
    RepeatRule rule;
    const char* due;
    const char* expected;  // "": the series ends
  };
  // Only daily from 9999-12-30 stays within range. Weekly from 12-27, monthly from 12-15, and 365
  // days from 9999-01-01 (a 365-day year) all land in year 10000, so no successor is stored.
  const Case cases[] = {
      {kDaily, "9999-12-30", "9999-12-31"},
      {kDaily, "9999-12-31", ""},
      {kWeekly, "9999-12-27", ""},
      {kMonthly, "9999-12-15", ""},
      {{RepeatKind::kEveryDays, 365}, "9999-01-01", ""},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM task; DELETE FROM task_repeat");
    const std::string label = std::string(c.due) + " " + std::string(repeat_kind_text(c.rule.kind));
    const std::string id = add(repeating("Far ahead", c.due, c.rule));
    complete(id);
    // Catch-up also adds nothing, so an ended series is not retried at the next start.
    EXPECT_EQ(catch_up(), 0) << label;
    const std::string next = successor(id);
    EXPECT_EQ(next.empty() ? "" : field(next, "due_date"), c.expected) << label;
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), next.empty() ? 1 : 2) << label;
  }
}

TEST_F(RepeatSeriesTest, InvalidRulesWriteNothing) {
  // An every-days rule with interval 1 is refused with a message, and no task is written.
  const RepeatRule every_day_alone{RepeatKind::kEveryDays, 1};
  auto added = add_task(store(), clock, repeating("Too often", std::nullopt, every_day_alone));
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().text(), "invalid input: repeat interval out of range");
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), 0);

  const std::string id = add(repeating("Stretch", std::nullopt, kDaily));
  // An interval of 366 is refused on edit too, and the task keeps the rule row it was added with.
  auto edited = edit_task(store(), clock, id,
                          repeating("Stretch", std::nullopt, {RepeatKind::kEveryDays, 366}));
  ASSERT_FALSE(edited);
  EXPECT_EQ(rule_of(id), "daily|null|10|live");
}

// The occurrence's today is the local date of the completion: around a daylight-saving
// change the local date and the UTC date differ for an hour or two.
TEST(RepeatSeriesClock, TheNextDateFollowsTheLocalDateAcrossDaylightSavingChanges) {
  struct ZoneCase {
    const char* zone;
    const char* instant_utc;  // "YYYY-MM-DD HH:MM" in UTC
    RepeatRule rule;
    const char* due;
    const char* expected;
  };
  const ZoneCase cases[] = {
      // Zagreb springs forward on 30 March 2025: 00:30 local is 23:30 UTC the day before,
      {"Europe/Zagreb", "2025-03-29 23:30", kDaily, "2025-03-20", "2025-03-30"},
      // and after the 23-hour day 00:30 local is 22:30 UTC.
      {"Europe/Zagreb", "2025-03-30 22:30", kWeekly, "2025-03-23", "2025-04-06"},
      // It falls back on 26 October: 00:30 local is 22:30 UTC the day before,
      {"Europe/Zagreb", "2025-10-25 22:30", kDaily, "2025-10-20", "2025-10-26"},
      // and after the 25-hour day 00:30 local is 23:30 UTC.
      {"Europe/Zagreb",
       "2025-10-26 23:30",
       {RepeatKind::kEveryDays, 2},
       "2025-10-20",
       "2025-10-28"},
      // New York springs forward on 9 March: 23:30 local is 03:30 UTC the next day,
      {"America/New_York", "2025-03-10 03:30", kDaily, "2025-03-01", "2025-03-09"},
      // and falls back on 2 November, at 06:00 UTC.
      {"America/New_York", "2025-11-02 03:30", kMonthly, "2025-09-01", "2025-11-01"},
  };
  // The TZ value is saved before the loop changes it, and restored after the loop.
  const char* saved = std::getenv("TZ");
  const std::string saved_zone = saved ? saved : "";
  for (const ZoneCase& c : cases) {
    // Each case sets TZ and calls tzset, so the C library's local-time functions use the case's
    // zone.
    setenv("TZ", c.zone, 1);
    tzset();
    const std::string text = c.instant_utc;
    const DayNumber utc_day = *parse_date(text.substr(0, 10));
    // Builds the instant from the UTC text as day number times kMsPerDay, plus hours and minutes.
    // For example, "2025-03-29 23:30" is the start of that UTC day plus 23 hours and 30 minutes.
    const EpochMs at = utc_day * kMsPerDay + std::stoi(text.substr(11, 2)) * kMsPerHour +
                       std::stoi(text.substr(14, 2)) * kMsPerMinute;
    // The clock's today is the local date in the zone. For example, 23:30 UTC on 03-29 is 00:30 on
    // 03-30 in Zagreb, so a daily task due 03-20 continues on 03-30. In New York, 03:30 UTC on
    // 03-10 is still 03-09, and today itself counts as a valid next date.
    const LocalNow clock = local_now_at(at, c.zone);

    // Each case gets its own store in a new temporary directory.
    testing::TempDir dir;
    auto store = open_store(dir.path());
    ASSERT_TRUE(store);
    auto id = add_task(*store, clock, repeating("Stretch", std::string(c.due), c.rule));
    ASSERT_TRUE(id) << id.error().text();
    ASSERT_TRUE(complete_task(*store, clock, *id));
    auto due = sql::read_row(store->db(),
                             "SELECT t.due_date FROM task t JOIN task_repeat r "
                             "ON r.task_id = t.id WHERE r.continues_task_id = ?1",
                             sql::first_text, *id);
    ASSERT_TRUE(due && *due) << c.zone << " " << c.instant_utc;
    EXPECT_EQ(**due, c.expected) << c.zone << " " << c.instant_utc;
  }
  if (saved) {
    setenv("TZ", saved_zone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(RepeatSeriesTest, AWeekStartingOnSundayChangesNoRule) {
  Preferences prefs;
  // The week now starts on Sunday (7). The weekly rule still adds seven days to Sunday 03-16, and
  // the weekdays rule still skips from Saturday 03-15 to Monday 03-17.
  prefs.week_starts_on = 7;
  ASSERT_TRUE(save_preferences(store(), prefs));
  clock = clock_at("2025-03-15");  // a Saturday
  const std::string sunday = add(repeating("Plan the week", "2025-03-16", kWeekly));
  const std::string saturday = add(repeating("Stand-up notes", "2025-03-15", kWeekdays));
  complete(sunday);
  complete(saturday);
  EXPECT_EQ(field(successor(sunday), "due_date"), "2025-03-23");
  EXPECT_EQ(field(successor(saturday), "due_date"), "2025-03-17");
}

TEST_F(RepeatSeriesTest, TheCardKnowsWhichSuggestionRepeats) {
  // The repeating task is due today and the plain one has no due date; the test checks that the
  // repeating one is the primary suggestion.
  const std::string id = add(repeating("Water the plants", clock.today, kWeekly));
  NewTask plain;
  plain.title = "Call the bank";
  add(plain);
  auto view = get_today(store(), clock, std::nullopt);
  ASSERT_TRUE(view) << view.error().text();
  ASSERT_EQ(view->next.primary.task_id, id);
  EXPECT_TRUE(view->next.primary.repeats);
  // The repeats flag also reaches the JSON form of the card, and no alternative carries it.
  EXPECT_EQ(to_json(view->next.primary)["repeats"], true);
  for (const Suggestion& alternative : view->next.alternatives) {
    EXPECT_FALSE(alternative.repeats) << alternative.key;
  }
}

}  // namespace
}  // namespace kestro
