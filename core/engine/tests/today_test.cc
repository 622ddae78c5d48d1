/*
 * Tests the Today view against a test store. Each case writes task, plan, easy-day or event rows
 * by SQL, then builds the view for a clock reading on kToday and checks its JSON or its fields.
 * The TodayStore fixture wraps get_today so that a failed build is recorded without stopping the
 * test. The last test fills two stores with the same rows in opposite orders and requires
 * identical JSON text.
 */
#include "core/engine/today.h"

#include <gtest/gtest.h>

#include "core/store/preferences.h"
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
using testing::TempDir;

// Every clock below is built on this date, and every plan row is inserted under the same date
// string, so the plan the view looks for is the one the test wrote.
constexpr const char* kToday = "2025-03-10";  // a Monday

std::string fingerprint(const TodayView& view) {
  // Compact output with non-ASCII text kept as it is; invalid UTF-8 is replaced instead of
  // throwing, so any stored title still gives comparable text.
  return to_json(view).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

class TodayStore : public StoreTest {
 protected:
  // Minute 600 is the default reading, and with no quiet hours saved it gives the morning greeting
  // and the "day" time of day.
  TodayView today(int minute = 600, std::optional<std::int64_t> available = std::nullopt) {
    auto view = get_today(store(), clock_at(kToday, minute), available);
    EXPECT_TRUE(view) << view.error().text();
    // A failed build is recorded above and yields an empty view, so the caller's checks fail
    // instead of dereferencing an error.
    return view ? *view : TodayView{};
  }
};

TEST_F(TodayStore, WholeViewOfAPlainDay) {
  exec(
      "INSERT INTO task (id, title, importance, due_date, estimate_minutes, created_at, "
      "updated_at, device_id) VALUES ('a', 'Pay rent', 1, '2025-03-10', 20, 1, 1, 'd')");
  // The good win is already done, so the expected view has winsDone 1 of 3 and the good win
  // appears among the wins but not among the suggestions.
  insert_plan("2025-03-10", task_win("a"), move_win("walk"), good_win("thank", "done"));
  // The walk has no minutes of its own, so its params carry the default of 15 while the win's own
  // "minutes" stays null; the task is due on kToday, which gives the dueToday reason.
  EXPECT_EQ(
      fingerprint(today(600)),
      R"({"date":"2025-03-10","greetingKey":"greeting.morning","timeOfDay":"day",)"
      R"("next":{"primary":{"key":"task:a","kind":"task","taskId":"a",)"
      R"("headlineKey":"next.task.headline","detailKey":"next.task.detail.estimate",)"
      R"("reasonKey":"next.reason.dueToday","params":{"title":"Pay rent","minutes":20},)"
      R"("minutes":20,"repeats":false,"answers":["complete","postpone","dismiss","replace"]},)"
      R"("alternatives":[{"key":"move:2025-03-10","kind":"move",)"
      R"("taskId":null,"headlineKey":"activity.walk.action","detailKey":"next.move.detail",)"
      R"("reasonKey":"next.reason.move.rhythm","params":{"minutes":15},"minutes":15,)"
      R"("repeats":false,"answers":["complete","postpone","dismiss","replace"]}]},)"
      R"("wins":[{"slot":"task","state":"open","actionType":"task","taskId":"a",)"
      R"("title":"Pay rent","labelKey":null,"params":{},"minutes":null,)"
      R"("replaceable":false},{"slot":"health","state":"open","actionType":"move",)"
      R"("taskId":null,"title":null,"labelKey":"activity.walk.action",)"
      R"("params":{"minutes":15},"minutes":null,"replaceable":false},)"
      R"({"slot":"good","state":"done","actionType":"good","taskId":null,"title":null,)"
      R"("labelKey":"good.thank","params":{},"minutes":null,"replaceable":false}],)"
      R"("winsDone":1,"winsTotal":3,"dayComplete":false,)"
      R"("movement":{"goal":3,"done":0,"remaining":3,"daysLeft":7,"isMovementDay":true,)"
      R"("must":false},"openTaskCount":1,)"
      R"("easyDay":{"active":false,"offer":null,"available":true,"movedCount":0}})");
}

TEST_F(TodayStore, WinLabelsTitlesAndReplaceability) {
  // The only task is soft-deleted (deleted_at set), yet its title is still read.
  exec(
      "INSERT INTO task (id, title, created_at, updated_at, device_id, deleted_at) VALUES "
      "('gone', 'Deleted since', 1, 1, 'd', 5)");
  insert_plan("2025-03-10", task_win("gone", "done"), health_win("water", "skipped"),
              good_win(std::nullopt));
  TodayView view = today();
  ASSERT_EQ(view.wins.size(), 3u);
  OrderedJson task = to_json(view.wins[0]);
  EXPECT_EQ(task["title"], "Deleted since");  // a deleted task's title is still read
  // A skipped health win stays replaceable: only a done state, or a type other than health or
  // good, makes a win not replaceable.
  EXPECT_EQ(to_json(view.wins[1]).dump(),
            R"({"slot":"health","state":"skipped","actionType":"health","taskId":null,)"
            R"("title":null,"labelKey":"health.water","params":{},"minutes":null,)"
            R"("replaceable":true})");
  EXPECT_EQ(to_json(view.wins[2])["labelKey"], "good.");  // no key counts as empty text
  EXPECT_EQ(to_json(view.wins[2])["replaceable"], true);
  // The only task is deleted, so no task counts as open.
  EXPECT_EQ(view.open_task_count, 0);

  // A task win whose task row is gone altogether shows no title instead of failing the view.
  exec("DELETE FROM task WHERE id = 'gone'");
  EXPECT_EQ(to_json(today().wins[0])["title"], nullptr);
}

TEST_F(TodayStore, EmptyTaskWin) {
  insert_plan("2025-03-10", empty_win(), move_win("run", 30), good_win("thank", "done"));
  TodayView view = today();
  // The empty task win gets its fixed label and is never replaceable, because only health and good
  // wins can be replaced.
  EXPECT_EQ(to_json(view.wins[0]).dump(),
            R"({"slot":"task","state":"open","actionType":"empty","taskId":null,"title":null,)"
            R"("labelKey":"wins.task.empty","params":{},"minutes":null,"replaceable":false})");
  // A move win with its own 30 minutes passes them to params instead of the default.
  EXPECT_EQ(to_json(view.wins[1])["params"].dump(), R"({"minutes":30})");
  // With no task to suggest, the primary suggestion is to add one to the plan.
  EXPECT_EQ(view.next.primary.key, "plan:add");
}

TEST_F(TodayStore, GreetingFollowsTheQuietHours) {
  insert_plan("2025-03-10", empty_win(), health_win("water"), good_win("thank"));
  struct Case {
    std::int64_t quiet_start, quiet_end;
    int minute;
    const char* greeting;
    const char* time_of_day;
  } cases[] = {
      {1320, 240, 270, "greeting.morning", "night"}, {1320, 240, 300, "greeting.morning", "dawn"},
      {1320, 420, 1380, "greeting.night", "night"},  {1320, 420, 419, "greeting.night", "dawn"},
      {1320, 420, 420, "greeting.morning", "dawn"},  {0, 0, 1380, "greeting.evening", "night"},
      {780, 840, 800, "greeting.night", "day"},
  };
  for (const auto& c : cases) {
    Preferences prefs;
    prefs.quiet_start_minute = c.quiet_start;
    prefs.quiet_end_minute = c.quiet_end;
    // Each case overwrites the previous preferences, and each build reads them again.
    ASSERT_TRUE(save_preferences(store(), prefs));
    TodayView view = today(c.minute);
    EXPECT_EQ(view.greeting_key, c.greeting) << c.minute;
    EXPECT_EQ(view.time_of_day, c.time_of_day) << c.minute;
  }
}

TEST_F(TodayStore, EasyDayCountsOnlyTheWinsLeft) {
  exec(
      "INSERT INTO task (id, title, due_date, created_at, updated_at, device_id) VALUES "
      "('a', 'A', '2025-03-10', 1, 1, 'd'), ('b', 'B', '2025-03-10', 1, 1, 'd'), "
      "('c', 'C', '2025-03-10', 1, 1, 'd')");
  // The task win is empty and the good win is skipped; without an easy day both still count toward
  // the total of 3.
  insert_plan("2025-03-10", empty_win(), health_win("water"), good_win("thank", "skipped"));
  // Before: three tasks due today earn an offer.
  TodayView before = today();
  ASSERT_TRUE(before.easy_day.offer.has_value());
  EXPECT_EQ(before.easy_day.offer->reason_key, "next.easy.offer.pile");
  EXPECT_EQ(before.wins_total, 3);

  // The easy day is applied by writing its rows directly, with one move taking task b to the next
  // day.
  exec("INSERT INTO easy_day (plan_date, applied_at, device_id) VALUES ('2025-03-10', 1, 'd')");
  exec(
      "INSERT INTO easy_day_move (id, plan_date, task_id, from_date, to_date, device_id) "
      "VALUES ('2025-03-10:b', '2025-03-10', 'b', '2025-03-10', '2025-03-11', 'd')");
  TodayView view = today();
  // movedCount comes from the single move row; while active there is no offer and no second easy
  // day.
  EXPECT_EQ(to_json(view.easy_day).dump(),
            R"({"active":true,"offer":null,"available":false,"movedCount":1})");
  // Of an empty task win, an open health win and a skipped good win, only the health win still
  // counts.
  EXPECT_EQ(view.wins_total, 1);
  EXPECT_FALSE(view.day_complete);
  exec("UPDATE daily_action SET state = 'done' WHERE id = '2025-03-10:health'");
  view = today();
  EXPECT_EQ(view.wins_done, 1);
  // Done 1 of total 1 completes the day.
  EXPECT_TRUE(view.day_complete);
  exec("UPDATE daily_action SET state = 'skipped' WHERE id = '2025-03-10:health'");
  view = today();
  EXPECT_EQ(view.wins_total, 0);
  // With every win set aside the total is 0, and a day with nothing counted is never complete.
  EXPECT_FALSE(view.day_complete);
}

TEST_F(TodayStore, CountsSuppressedTasksAsOpen) {
  exec(
      "INSERT INTO task (id, title, created_at, updated_at, device_id) VALUES "
      "('a', 'A', 1, 1, 'd'), ('b', 'B', 1, 1, 'd')");
  const LocalNow clock = clock_at(kToday, 600);
  // The dismissal runs from just before now until the next day starts, so task a is hidden from
  // suggestions for the rest of today.
  exec(
      "INSERT INTO recommendation_event (id, rec_key, kind, event_type, at_ms, until_ms, "
      "device_id) VALUES ('e', 'task:a', 'task', 'dismiss', " +
      std::to_string(clock.now - 1) + ", " + std::to_string(clock.next_day_start) + ", 'd')");
  TodayView view = today();
  // A dismissed task is hidden from the suggestions yet still counts among the open tasks.
  EXPECT_EQ(view.open_task_count, 2);
  EXPECT_EQ(find_if(view.next.alternatives.begin(), view.next.alternatives.end(),
                    [](const Suggestion& s) { return s.key == "task:a"; }),
            view.next.alternatives.end());
  EXPECT_NE(view.next.primary.key, "task:a");
}

TEST_F(TodayStore, MakesSureTodayHasAPlan) {
  // No plan was inserted, so building the view must create one.
  TodayView view = today();
  EXPECT_EQ(view.wins.size(), 3u);
  // Exactly one plan row exists for the date.
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM daily_plan WHERE plan_date = '2025-03-10'"), 1);

  LocalNow bad = clock_at(kToday);
  // The clock's date string is not a date, and the build must fail with this text rather than
  // return a view.
  bad.today = "10.03.2025";
  auto failed = get_today(store(), bad, std::nullopt);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "invalid input: today is not a date");
}

// The view is compared as text to notice that the day changed, so one store and one clock
// reading must always give the same text, whatever order the rows were written in.
TEST(TodayFingerprint, SameStoreSameClockSameText) {
  const LocalNow clock = clock_at(kToday, 700);
  // Opens a fresh store in dir and writes the same rows, optionally in reverse order, then returns
  // the view's text for one clock reading.
  auto build = [&](const std::filesystem::path& dir, bool reversed) {
    auto opened = open_store(dir);
    EXPECT_TRUE(opened);
    Store store = std::move(opened).value();
    std::vector<std::string> rows;
    for (int i = 0; i < 40; ++i) {
      // Every third task has no due date; the others fall on day numbers from 20157 - 4 to 20157 +
      // 6.
      std::string due = i % 3 == 0 ? "NULL" : "'" + format_date(20157 + (i % 11) - 4) + "'";
      // Every fourth task has no estimate; the rest range from 5 to 64 minutes.
      std::string estimate = i % 4 == 0 ? "NULL" : std::to_string(5 + (i * 7) % 60);
      // Importance, postponement counts and creation times repeat across tasks, so ties must still
      // order the same way.
      rows.push_back(
          "INSERT INTO task (id, title, importance, due_date, estimate_minutes, "
          "postponed_count, created_at, updated_at, device_id) VALUES ('t" +
          std::to_string(i) + "', 'Task " + std::to_string(i) + "', " + std::to_string(i % 3) +
          ", " + due + ", " + estimate + ", " + std::to_string(i % 4) + ", " +
          std::to_string(1000 * (i % 5)) + ", 1, 'd')");
    }
    // Task t7 is postponed from just before now until an hour later.
    rows.push_back(
        "INSERT INTO recommendation_event (id, rec_key, kind, event_type, at_ms, "
        "until_ms, device_id) VALUES ('e1', 'task:t7', 'task', 'postpone', " +
        std::to_string(clock.now - 1000) + ", " + std::to_string(clock.now + kMsPerHour) +
        ", 'd')");
    // Task t1 has a completion event with no end time.
    rows.push_back(
        "INSERT INTO recommendation_event (id, rec_key, kind, event_type, at_ms, "
        "until_ms, device_id) VALUES ('e2', 'task:t1', 'task', 'complete', " +
        std::to_string(clock.now - 1000) + ", NULL, 'd')");
    if (reversed) std::reverse(rows.begin(), rows.end());
    for (const std::string& sql : rows) EXPECT_TRUE(store.db().exec(sql.c_str()));
    auto first = get_today(store, clock, 30);
    auto second = get_today(store, clock, 30);
    EXPECT_TRUE(first && second);
    // Two builds on one store and one clock must agree before the two stores are compared.
    EXPECT_EQ(fingerprint(*first), fingerprint(*second));
    return fingerprint(*first);
  };
  TempDir a;
  TempDir b;
  std::string text = build(a.path(), false);
  // The stores live in separate directories, so the two builds share no rows and differ only in
  // write order.
  EXPECT_EQ(text, build(b.path(), true));
  // Neither event removes t1 or t7 from the open count, which stays at all 40 tasks.
  EXPECT_NE(text.find("\"openTaskCount\":40"), std::string::npos);
}

}  // namespace
}  // namespace kestro
