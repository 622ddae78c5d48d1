/*
 * Tests for the task actions against a fresh store, with the clock fixed at 2025-03-10. Each test
 * drives add, update, complete, reopen, delete, restore and the listing calls, then reads the rows
 * back with plain SQL: the task table, today's task win (the daily_action row whose id is the date
 * plus ":task"), today's plan and the recommendation events. Adding a task builds today's plan
 * when none exists, so most tests already have a win to inspect after their first add. The last
 * two tests make the database refuse a write through a trigger and check that the failed call left
 * every table as it was.
 */
#include "core/engine/task_actions.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "core/engine/plan.h"
#include "core/engine/recommendation_events.h"
#include "core/engine/respond.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::advance;
using testing::clock_at;
using testing::StoreTest;

// Only the title is set; the other fields keep the defaults that NewTask itself gives them.
NewTask titled(std::string title) {
  NewTask task;
  task.title = std::move(title);
  return task;
}

class TasksTest : public StoreTest {
 protected:
  LocalNow clock = clock_at("2025-03-10");

  // On failure this records a test failure but still returns "", so the test goes on and later
  // queries with that id match no row.
  std::string add(const NewTask& task) {
    auto id = add_task(store(), clock, task);
    EXPECT_TRUE(id) << id.error().text();
    return id ? *id : "";
  }
  // The fields are title, importance, due date and estimate, in that order, so this overload adds
  // a task with no estimate.
  std::string add(const std::string& title, std::optional<std::string> due = std::nullopt,
                  std::int64_t importance = 1) {
    return add(NewTask{title, importance, std::move(due), std::nullopt});
  }
  // The id and column are pasted into the SQL text, which is enough for the ids these tests create
  // but would break on a quote.
  std::string task_field(const std::string& id, const std::string& column) {
    return query("SELECT " + column + " FROM task WHERE id = '" + id + "'");
  }
  // With this clock the win's id is "2025-03-10:task".
  std::string task_win() {
    return query("SELECT task_id FROM daily_action WHERE id = '" + clock.today + ":task'");
  }
  std::string task_win_state() {
    return query("SELECT state FROM daily_action WHERE id = '" + clock.today + ":task'");
  }
  // The condition is pasted in after WHERE, so events("1") counts every row.
  std::int64_t events(const std::string& where) {
    return query_int("SELECT COUNT(*) FROM recommendation_event WHERE " + where);
  }
};

TEST_F(TasksTest, AddTaskWithOnlyATitleStoresDefaultsAndFillsTheNewPlan) {
  std::string id = add(titled("  Water the plants  "));
  EXPECT_EQ(id.size(), 36u);
  // The title comes back trimmed, with importance 1, no due date or estimate, status open, no
  // postponements and version 1.
  EXPECT_EQ(query("SELECT title || '|' || importance || '|' || ifnull(due_date, 'null') || '|' || "
                  "ifnull(estimate_minutes, 'null') || '|' || status || '|' || postponed_count "
                  "|| '|' || version || '|' || ifnull(completed_at, 'null') FROM task"),
            "Water the plants|1|null|null|open|0|1|null");
  EXPECT_EQ(query_int("SELECT created_at FROM task"), clock.now);
  EXPECT_EQ(query_int("SELECT updated_at FROM task"), clock.now);
  EXPECT_EQ(query("SELECT device_id FROM task"), store().device_id());
  EXPECT_EQ(query("SELECT ifnull(owner_id, 'null') FROM task"), "null");
  // Today had no plan: it is built now and chooses the new task.
  EXPECT_EQ(task_win(), id);
}

TEST_F(TasksTest, InvalidTaskWritesNothing) {
  // U+3000 is the ideographic space, so trimming removes more than ASCII blanks and leaves the
  // title empty.
  auto result = add_task(store(), clock, titled("\u3000"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "invalid input: title is empty");
  // Neither the task nor the plan is written, because validation fails before any write.
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), 0);
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM daily_plan"), 0);
}

TEST_F(TasksTest, AddedTaskFillsAnEmptyWinWithTheBestUnsuppressedTask) {
  // The plan is built while there are no tasks, so its task slot starts out as "empty".
  ASSERT_TRUE(ensure_plan(store(), clock));
  ASSERT_EQ(query("SELECT action_type FROM daily_action WHERE slot = 'task'"), "empty");
  std::string urgent = add("Urgent", clock.today, 2);
  EXPECT_EQ(task_win(), urgent);
  EXPECT_EQ(query("SELECT action_type FROM daily_action WHERE slot = 'task'"), "task");

  // A filled win is never displaced by a new task.
  add("Even more urgent", "2025-03-01", 2);
  EXPECT_EQ(task_win(), urgent);

  // With the win empty again and the best tasks suppressed, the next task added fills it
  // although it scores lower.
  ASSERT_TRUE(set_task_win(store(), clock.today, std::nullopt, clock.now));
  // Each existing task gets a dismiss that lasts until the next day starts; "Plain" is added
  // afterwards, so it is the only task left unsuppressed.
  exec(
      "INSERT INTO recommendation_event (id, rec_key, kind, event_type, at_ms, until_ms, "
      "device_id) SELECT 'e' || id, 'task:' || id, 'task', 'dismiss', 0, " +
      std::to_string(clock.next_day_start) + ", 'd' FROM task");
  std::string plain = add("Plain");
  EXPECT_EQ(task_win(), plain);
}

TEST_F(TasksTest, UpdateReplacesAllFieldsOfOpenAndDoneTasks) {
  std::string id = add(NewTask{"Old", 2, "2025-03-12", 30});
  // 60'000 ms is one minute after the original clock.
  LocalNow later = advance(clock, 60'000);
  ASSERT_TRUE(complete_task(store(), later, id));
  // Every field is replaced, so importance returns to 1 and the due date and estimate are cleared,
  // while the status stays done.
  ASSERT_TRUE(update_task(store(), later, id, titled(" New ")));
  EXPECT_EQ(query("SELECT title || '|' || importance || '|' || ifnull(due_date, 'null') || '|' "
                  "|| ifnull(estimate_minutes, 'null') || '|' || status FROM task"),
            "New|1|null|null|done");
  // Version 1 on insert, 2 after completion, 3 after this update.
  EXPECT_EQ(task_field(id, "version"), "3");
  EXPECT_EQ(query_int("SELECT updated_at FROM task"), later.now);

  // Importance 5 is rejected, so this update writes nothing.
  auto invalid = update_task(store(), later, id, NewTask{"x", 5, {}, {}});
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().text(), "invalid input: importance out of range");

  ASSERT_TRUE(delete_task(store(), later, id));
  // A deleted task is reported exactly as an id that never existed.
  for (const std::string& target : {id, std::string("no-such-id")}) {
    auto missing = update_task(store(), later, target, titled("x"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), "not found");
  }
  // The failed updates left the title from the earlier successful one.
  EXPECT_EQ(task_field(id, "title"), "New");
}

TEST_F(TasksTest, CompleteMarksTaskWinAndEventOnceAndReportsMissingTasks) {
  std::string id = add("Write report");
  LocalNow later = advance(clock, 5 * kMsPerMinute);
  ASSERT_TRUE(complete_task(store(), later, id));
  EXPECT_EQ(task_field(id, "status"), "done");
  EXPECT_EQ(task_field(id, "completed_at"), std::to_string(later.now));
  EXPECT_EQ(task_win_state(), "done");
  // The win takes the same completion time as the task.
  EXPECT_EQ(query_int("SELECT completed_at FROM daily_action WHERE slot = 'task'"), later.now);
  EXPECT_EQ(events("rec_key = 'task:" + id +
                   "' AND kind = 'task' AND event_type = 'complete' AND until_ms IS NULL"),
            1);
  // One of three wins done: the plan is not complete.
  EXPECT_EQ(query("SELECT ifnull(completed_at, 'null') FROM daily_plan"), "null");

  // Again: success, nothing written.
  ASSERT_TRUE(complete_task(store(), advance(later, 1000), id));
  // A repeated completion adds no second event, and the version stays at 2 (1 from the add, 2 from
  // the first completion).
  EXPECT_EQ(events("1"), 1);
  EXPECT_EQ(task_field(id, "version"), "2");

  auto missing = complete_task(store(), later, "no-such-id");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), StoreError::not_found());

  std::string other = add("Deleted");
  ASSERT_TRUE(delete_task(store(), later, other));
  // Completing a deleted task is refused as not found, and its status stays open.
  auto deleted = complete_task(store(), later, other);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error(), StoreError::not_found());
  EXPECT_EQ(task_field(other, "status"), "open");
}

TEST_F(TasksTest, ReopenWithdrawsOnlyTheNewestCompletion) {
  std::string id = add("Stretch");
  LocalNow t1 = advance(clock, 1000);
  LocalNow t2 = advance(clock, 2000);
  LocalNow t3 = advance(clock, 3000);
  ASSERT_TRUE(complete_task(store(), t1, id));
  // This reopen withdraws the completion written at t1, so only the t2 event remains before the
  // older one is inserted.
  ASSERT_TRUE(reopen_task(store(), t1, id));
  ASSERT_TRUE(complete_task(store(), t2, id));
  // An older completion written by another device, for the same key.
  ASSERT_TRUE(
      insert_recommendation_event(store(), "task:" + id, "task", "complete", 10, std::nullopt));
  // Only the t2 event is withdrawn; the event at 10 ms is older and stays, so the key keeps
  // exactly one event.
  ASSERT_TRUE(reopen_task(store(), t3, id));

  EXPECT_EQ(task_field(id, "status"), "open");
  // A NULL completed_at reads back as an empty string.
  EXPECT_EQ(task_field(id, "completed_at"), "");
  EXPECT_EQ(events("rec_key = 'task:" + id + "'"), 1);
  EXPECT_EQ(events("at_ms = 10"), 1);
  EXPECT_EQ(task_win_state(), "open");
  EXPECT_EQ(query("SELECT ifnull(completed_at, 'null') FROM daily_action WHERE slot = 'task'"),
            "null");
}

TEST_F(TasksTest, ReopenOfOpenDeletedOrMissingTaskChangesNothing) {
  std::string open = add("Open");
  std::string deleted = add("Deleted");
  ASSERT_TRUE(complete_task(store(), clock, deleted));
  ASSERT_TRUE(delete_task(store(), clock, deleted));
  // A snapshot of each task's id, status, version and completion time, to compare after the calls.
  const std::string before = query(
      "SELECT group_concat(id || status || version || ifnull(completed_at, '-'), ',') FROM task");
  const std::string wins_before =
      query("SELECT group_concat(state || version, ',') FROM daily_action");
  for (const std::string& id : {open, deleted, std::string("no-such-id")}) {
    // Reopen reports success for an open task, a deleted task and an unknown id alike, which
    // complete does not do for the latter two.
    EXPECT_TRUE(reopen_task(store(), advance(clock, 1000), id)) << id;
  }
  EXPECT_EQ(query("SELECT group_concat(id || status || version || ifnull(completed_at, '-'), "
                  "',') FROM task"),
            before);
  EXPECT_EQ(query("SELECT group_concat(state || version, ',') FROM daily_action"), wins_before);
  // The deleted task's one completion event is not withdrawn.
  EXPECT_EQ(events("event_type = 'complete'"), 1);
}

TEST_F(TasksTest, DeleteAndRestoreMoveTheTaskWinAndReportMissingRows) {
  // Due today with importance 2, this task outranks the undated one and becomes the win.
  std::string urgent = add("Urgent", clock.today, 2);
  std::string later = add("Later");
  ASSERT_EQ(task_win(), urgent);

  ASSERT_TRUE(delete_task(store(), clock, urgent));
  EXPECT_EQ(task_win(), later);  // the open win follows the list
  auto twice = delete_task(store(), clock, urgent);
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), StoreError::not_found());

  // With no open task left, the win goes back to empty and loses its task id.
  ASSERT_TRUE(delete_task(store(), clock, later));
  EXPECT_EQ(query("SELECT action_type || '|' || ifnull(task_id, 'null') FROM daily_action "
                  "WHERE slot = 'task'"),
            "empty|null");

  // The win is empty again, so the restored task takes it, and deleted_at is cleared.
  ASSERT_TRUE(restore_task(store(), clock, later));
  EXPECT_EQ(task_win(), later);
  EXPECT_EQ(task_field(later, "deleted_at"), "");
  // Restoring a task that is not deleted counts as not found.
  auto not_deleted = restore_task(store(), clock, later);
  ASSERT_FALSE(not_deleted);
  EXPECT_EQ(not_deleted.error(), StoreError::not_found());
  EXPECT_FALSE(restore_task(store(), clock, "no-such-id"));
}

TEST_F(TasksTest, DeletingADoneTaskKeepsItsStatusAndItsDoneWin) {
  std::string id = add("Done already");
  ASSERT_TRUE(complete_task(store(), clock, id));
  ASSERT_TRUE(delete_task(store(), clock, id));
  EXPECT_EQ(task_field(id, "status"), "done");
  // Unlike an open win, a done win keeps pointing at its deleted task.
  EXPECT_EQ(task_win(), id);
  EXPECT_EQ(task_win_state(), "done");
  ASSERT_TRUE(restore_task(store(), clock, id));
  EXPECT_EQ(task_field(id, "status"), "done");
  // The restore keeps the original completion time.
  EXPECT_EQ(task_field(id, "completed_at"), std::to_string(clock.now));
}

TEST_F(TasksTest, GetTasksOrdersOpenByDueDateAndListsTwentyNewestDone) {
  std::string undated = add("Undated");
  std::string normal = add("Normal", "2025-03-01", 1);
  std::string high = add("High", "2025-03-01", 2);
  std::string soon = add("Soon", "2025-02-27", 0);
  std::string removed = add("Removed", "2025-01-01", 2);
  ASSERT_TRUE(delete_task(store(), clock, removed));

  std::vector<std::string> done_ids;
  for (int i = 0; i < 25; ++i) {
    std::string id = add("Done " + std::to_string(i));
    // Completed in an order unrelated to creation, so the list must sort by completion.
    LocalNow at = advance(clock, ((i * 7) % 25 + 1) * 1000);
    ASSERT_TRUE(complete_task(store(), at, id));
    done_ids.push_back(id);
  }
  std::string deleted_done = done_ids[3];  // completed at +22 s, among the newest
  ASSERT_TRUE(delete_task(store(), clock, deleted_done));

  auto lists = get_tasks(store());
  ASSERT_TRUE(lists) << lists.error().text();
  std::vector<std::string> open_ids;
  for (const Task& t : lists->open) open_ids.push_back(t.id);
  // Open tasks sort by due date ascending, ties by importance descending (High before Normal),
  // undated last, and the deleted task is left out.
  EXPECT_EQ(open_ids, (std::vector<std::string>{soon, high, normal, undated}));

  // Of the 24 live done tasks, only the 20 newest are listed.
  ASSERT_EQ(lists->done.size(), 20u);
  for (std::size_t i = 1; i < lists->done.size(); ++i) {
    EXPECT_GT(*lists->done[i - 1].completed_at, *lists->done[i].completed_at);
  }
  // The newest completion is the one at +25 s, from i = 7.
  EXPECT_EQ(*lists->done.front().completed_at, clock.now + 25'000);
  // 24 live done tasks: the four completed first (+1 s … +4 s) are left out.
  EXPECT_EQ(*lists->done.back().completed_at, clock.now + 5'000);
  // The +22 s task is among the newest 20 but is left out because it is deleted.
  for (const Task& t : lists->done) EXPECT_NE(t.id, deleted_done);
  EXPECT_EQ(lists->done.front().status, "done");
}

TEST_F(TasksTest, EligibleOpenTasksDropOnlyCurrentlySuppressedTasks) {
  std::string a = add("A");
  std::string b = add("B");
  std::string c = add("C");
  std::string d = add("D");
  // Each call stores a dismiss made at clock.now that lasts until `until`.
  auto event = [&](const std::string& key, const char* kind, std::optional<EpochMs> until) {
    ASSERT_TRUE(insert_recommendation_event(store(), key, kind, "dismiss", clock.now, until));
  };
  event("task:" + a, "task", clock.now + 1);  // suppressed
  event("task:" + b, "task", clock.now);      // ends now: not suppressed
  event("task:" + c, "good", clock.now + 1);  // another kind
  event("task:" + d, "task", std::nullopt);   // no suppression
  // Only a task-kind event whose until lies strictly after now suppresses a task: b's event ends
  // exactly at now and does not count.
  auto eligible = eligible_open_tasks(store(), clock.now);
  ASSERT_TRUE(eligible) << eligible.error().text();
  std::set<std::string> ids;
  for (const OpenTask& t : *eligible) ids.insert(t.id);
  EXPECT_EQ(ids, (std::set<std::string>{b, c, d}));
  // open_tasks ignores events and returns all four tasks.
  auto all = open_tasks(store());
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 4u);
}

TEST_F(TasksTest, CompletionIsAllOrNothingWhenTheWinUpdateFails) {
  std::string id = add("Pay rent");
  // The trigger aborts any update of daily_action, so completion fails at the step that marks the
  // win done.
  exec(
      "CREATE TRIGGER fail_win BEFORE UPDATE ON daily_action "
      "BEGIN SELECT RAISE(ABORT, 'win update refused'); END");
  const std::string plan_before = query("SELECT version FROM daily_plan");

  auto result = complete_task(store(), advance(clock, 1000), id);
  ASSERT_FALSE(result);
  // The database error carries the trigger's message.
  EXPECT_EQ(result.error().kind(), StoreError::Kind::Database);
  EXPECT_NE(result.error().text().find("win update refused"), std::string::npos);

  // The task, its events, the win and the plan version are all unchanged, so the task update and
  // the win update form one transaction.
  EXPECT_EQ(task_field(id, "status"), "open");
  EXPECT_EQ(task_field(id, "version"), "1");
  EXPECT_EQ(task_field(id, "completed_at"), "");
  EXPECT_EQ(events("1"), 0);
  EXPECT_EQ(task_win_state(), "open");
  EXPECT_EQ(query("SELECT version FROM daily_plan"), plan_before);

  // The connection is usable afterwards: the transaction was rolled back, not left open.
  exec("DROP TRIGGER fail_win");
  ASSERT_TRUE(complete_task(store(), advance(clock, 2000), id));
  EXPECT_EQ(task_win_state(), "done");
}

// A reported failure means nothing changed, so the user may simply try again: the task row
// and today's plan are written together or not at all.
TEST_F(TasksTest, AFailedPlanStepLeavesTheTaskUntouched) {
  // Tomorrow, 2025-03-11, has no plan yet, so every action below first has to insert one, which
  // the trigger refuses.
  const std::string deleted = add("Deleted");
  const std::string live = add("Live");
  ASSERT_TRUE(delete_task(store(), clock, deleted));
  const LocalNow tomorrow = clock_at("2025-03-11");
  exec(
      "CREATE TRIGGER fail_plan BEFORE INSERT ON daily_plan "
      "BEGIN SELECT RAISE(ABORT, 'plan refused'); END");
  const std::string before =
      query("SELECT group_concat(id || ifnull(deleted_at, '-') || status || version) FROM task");

  // Each case names an action for the failure message and reports whether that action succeeded.
  struct Case {
    const char* name;
    std::function<bool()> succeeds;
  };
  const Case cases[] = {
      {"add", [&] { return add_task(store(), tomorrow, titled("New")).has_value(); }},
      {"delete", [&] { return delete_task(store(), tomorrow, live).has_value(); }},
      {"restore", [&] { return restore_task(store(), tomorrow, deleted).has_value(); }},
      {"complete", [&] { return complete_task(store(), tomorrow, live).has_value(); }},
  };
  // After each refused action the tasks match the snapshot, there are still two of them, and
  // tomorrow has no win rows.
  for (const Case& c : cases) {
    EXPECT_FALSE(c.succeeds()) << c.name;
    EXPECT_EQ(
        query("SELECT group_concat(id || ifnull(deleted_at, '-') || status || version) FROM task"),
        before)
        << c.name;
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM task"), 2) << c.name;
    EXPECT_EQ(query_int("SELECT COUNT(*) FROM daily_action WHERE plan_date = '2025-03-11'"), 0)
        << c.name;
  }
  // Once the plan can be written, the retry adds exactly one task.
  exec("DROP TRIGGER fail_plan");
  // The earlier refused add left no row behind, so this retry creates the only task titled "New".
  ASSERT_TRUE(add_task(store(), tomorrow, titled("New")));
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM task WHERE title = 'New'"), 1);
}

}  // namespace
}  // namespace kestro
