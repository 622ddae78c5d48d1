/*
 * Tests respond, which takes a suggestion key in the form "kind:rest" and an answer, refuses bad
 * pairs, and records a recommendation_event with a suppression window. It then applies the answer
 * to the named task or to today's win in its slot. RespondTest adds tasks through add_task, reads
 * today's daily_action rows by their "<date>:<slot>" id, and counts events with a free WHERE
 * clause. A refusal, or a failure in any later step, must leave no event and no change to tasks or
 * wins.
 */
#include "core/engine/respond.h"
#include "core/engine/task_actions.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/engine/plan.h"
#include "core/engine/suggestion.h"
#include "core/store/preferences.h"
#include "core/store/tasks.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::advance;
using testing::clock_at;
using testing::StoreTest;

// Two hours in milliseconds: 2 × 3,600 × 1,000.
constexpr EpochMs kTwoHours = 7'200'000;

class RespondTest : public StoreTest {
 protected:
  LocalNow clock = clock_at("2025-03-10");

  std::string add(const std::string& title, std::optional<std::string> due) {
    auto id = add_task(store(), clock, NewTask{title, 1, std::move(due), std::nullopt});
    EXPECT_TRUE(id) << id.error().text();
    return id ? *id : "";
  }
  std::string win(const std::string& slot, const std::string& columns) {
    return query("SELECT " + columns + " FROM daily_action WHERE id = '" + clock.today + ":" +
                 slot + "'");
  }
  std::int64_t events(const std::string& where) {
    return query_int("SELECT COUNT(*) FROM recommendation_event WHERE " + where);
  }
  void ok(const std::string& key, const std::string& event_type, const LocalNow& at) {
    auto result = respond(store(), at, key, event_type);
    EXPECT_TRUE(result) << key << " " << event_type << ": " << result.error().text();
  }
  // Uses the fixture's clock; the three-argument form answers at another instant.
  void ok(const std::string& key, const std::string& event_type) { ok(key, event_type, clock); }
};

TEST_F(RespondTest, RefusalsWriteNoEvent) {
  std::string id = add("Report", std::nullopt);
  struct Case {
    std::string key, event_type, text;
  } cases[] = {
      {"task", "complete", "invalid input: malformed recommendation key"},
      {"", "dismiss", "invalid input: malformed recommendation key"},
      {"rest:done", "complete", "invalid input: rest needs no response"},
      {"rest:night", "dismiss", "invalid input: rest needs no response"},
      {"rest:clear", "shrug", "invalid input: rest needs no response"},
      {"plan:add", "complete", "invalid input: this suggestion cannot be completed"},
      {"easy:2025-03-10", "complete", "invalid input: this suggestion cannot be completed"},
      {"task:" + id, "shrug", "invalid input: unknown response"},
      {"task:" + id, "Complete", "invalid input: unknown response"},
      {"task:no-such-id", "complete", "not found"},
  };
  for (const auto& c : cases) {
    auto result = respond(store(), clock, c.key, c.event_type);
    ASSERT_FALSE(result) << c.key << " " << c.event_type;
    EXPECT_EQ(result.error().text(), c.text) << c.key << " " << c.event_type;
  }
  EXPECT_EQ(events("1"), 0);
  // "open01" means the task is still open, with postponed_count 0 and version 1.
  EXPECT_EQ(query("SELECT status || postponed_count || version FROM task"), "open01");
}

// What a suggestion offers is what respond takes: a kind completes exactly when its
// suggestions offer "complete", the others of its answers are recorded, and a kind that takes
// no answer refuses them all.
TEST_F(RespondTest, TheAnswersASuggestionOffersAreTaken) {
  const std::string id = add("Report", std::nullopt);
  for (const std::string& kind : std::vector<std::string>{"task", "plan", "move", "health", "good",
                                                          "break", "rest", "easy", "other"}) {
    // A task key uses the task id; every other kind uses today's date.
    const std::string key = kind + ":" + (kind == "task" ? id : clock.today);
    const auto answers = suggestion_answers(kind);
    // An unknown kind has no answer list, so complete is expected to fail for it. A kind with an
    // empty list must refuse each answer, and each offered answer must succeed.
    const bool completes = answers && std::ranges::find(*answers, "complete") != answers->end();
    EXPECT_EQ(respond(store(), clock, key, "complete").has_value(), completes) << kind;
    for (const char* other : {"postpone", "dismiss", "replace"}) {
      const bool offered = answers && std::ranges::find(*answers, other) != answers->end();
      if (offered) ok(key, other);
      if (answers && answers->empty()) {
        EXPECT_FALSE(respond(store(), clock, key, other)) << kind;
      }
    }
  }
}

TEST_F(RespondTest, EachResponseRecordsItsSuppressionWindow) {
  ASSERT_TRUE(ensure_plan(store(), clock));
  struct Case {
    std::string key, event_type, kind;
    std::optional<EpochMs> until;
  } cases[] = {
      {"task:abc", "postpone", "task", clock.now + kTwoHours},
      {"task:abc", "replace", "task", clock.now + kTwoHours},
      {"task:abc", "dismiss", "task", clock.next_day_start},
      {"move:2025-03-10", "replace", "move", clock.now + kTwoHours},
      {"plan:add", "dismiss", "plan", clock.next_day_start},
      {"easy:2025-03-10", "dismiss", "easy", clock.next_day_start},
      {"break:2025-03-10", "complete", "break", std::nullopt},
      // Only the first ":" separates the kind.
      {"good:2025:x", "postpone", "good", clock.now + kTwoHours},
  };
  for (const auto& c : cases) {
    // Each case starts without events, so the single row read belongs to this case. Its id is 36
    // characters long and carries the store's device id.
    exec("DELETE FROM recommendation_event");
    ok(c.key, c.event_type);
    EXPECT_EQ(events("1"), 1) << c.key << " " << c.event_type;
    EXPECT_EQ(query("SELECT rec_key || '|' || kind || '|' || event_type || '|' || at_ms || '|' || "
                    "ifnull(until_ms, 'null') || '|' || length(id) || '|' || device_id FROM "
                    "recommendation_event"),
              c.key + "|" + c.kind + "|" + c.event_type + "|" + std::to_string(clock.now) + "|" +
                  (c.until ? std::to_string(*c.until) : "null") + "|36|" + store().device_id())
        << c.key << " " << c.event_type;
  }
}

TEST_F(RespondTest, PostponeCountsAndHidesTheTaskForTwoHours) {
  std::string first = add("First", clock.today);
  std::string other = add("Other", std::nullopt);
  ASSERT_EQ(win("task", "task_id"), first);
  const std::string win_before = win("task", "task_id || state || version");

  ok("task:" + first, "postpone");
  // Postponing raises postponed_count and version and sets updated_at, but leaves the task win as
  // it was.
  EXPECT_EQ(query("SELECT postponed_count || '|' || version || '|' || updated_at FROM task "
                  "WHERE id = '" +
                  first + "'"),
            "1|2|" + std::to_string(clock.now));
  EXPECT_EQ(win("task", "task_id || state || version"), win_before);

  auto ids = [&](const LocalNow& at) {
    auto tasks = eligible_open_tasks(store(), at.now);
    EXPECT_TRUE(tasks);
    std::set<std::string> out;
    for (const OpenTask& t : *tasks) out.insert(t.id);
    return out;
  };
  // The task is hidden until exactly two hours after the postponement: one millisecond earlier
  // only the other task is eligible.
  EXPECT_EQ(ids(advance(clock, kTwoHours - 1)), std::set<std::string>{other});
  EXPECT_EQ(ids(advance(clock, kTwoHours)), (std::set<std::string>{first, other}));

  // The postponements add up.
  ok("task:" + first, "postpone");
  EXPECT_EQ(query("SELECT postponed_count FROM task WHERE id = '" + first + "'"), "2");
}

TEST_F(RespondTest, DismissingTheTaskWinMovesItOnOrEmptiesIt) {
  std::string first = add("First", clock.today);
  std::string second = add("Second", std::nullopt);
  std::string third = add("Third", "2025-03-20");
  ASSERT_EQ(win("task", "task_id"), first);

  // Dismissing a task that is not in the win only records the event.
  ok("task:" + second, "dismiss");  // not the win's task: the win stays
  EXPECT_EQ(win("task", "task_id"), first);

  ok("task:" + first, "dismiss");
  // The win moves to the next task. The second task was dismissed just before, so it is skipped,
  // and the win goes to the third.
  EXPECT_EQ(win("task", "task_id || '|' || state"), third + "|open");  // second is dismissed

  ok("task:" + third, "dismiss");
  // With no eligible task left, the slot becomes empty, and every task still stays open.
  EXPECT_EQ(win("task", "action_type || '|' || ifnull(task_id, 'null')"), "empty|null");
  EXPECT_EQ(query("SELECT group_concat(DISTINCT status) FROM task"), "open");
}

TEST_F(RespondTest, DismissSetsAnOpenWinAside) {
  ASSERT_TRUE(ensure_plan(store(), clock));  // health slot holds a movement win
  // The movement win in the health slot is marked skipped and its version rises to 2. The event
  // hides it until the next day starts, and the day's plan is not completed.
  ok("move:" + clock.today, "dismiss");
  EXPECT_EQ(win("health", "state || '|' || version || '|' || updated_at"),
            "skipped|2|" + std::to_string(clock.now));
  EXPECT_EQ(
      events("rec_key = 'move:2025-03-10' AND until_ms = " + std::to_string(clock.next_day_start)),
      1);
  EXPECT_EQ(query("SELECT ifnull(completed_at, 'null') FROM daily_plan"), "null");

  ASSERT_TRUE(complete_win(store(), clock, "good"));
  // A done win stays done, but the dismiss event is still recorded.
  ok("good:" + clock.today, "dismiss");  // a done win is left alone
  EXPECT_EQ(win("good", "state"), "done");
  EXPECT_EQ(events("rec_key = 'good:2025-03-10' AND event_type = 'dismiss'"), 1);
}

TEST_F(RespondTest, ReplacingTheMovementSuggestionLeavesTheWinOpen) {
  ASSERT_TRUE(ensure_plan(store(), clock));
  ok("move:" + clock.today, "replace");
  EXPECT_EQ(win("health", "state || version"), "open1");
}

TEST_F(RespondTest, CompleteActsOnTheTaskOrTheWin) {
  std::string id = add("Report", clock.today);
  // Completing a task also marks the task win that holds it as done.
  ok("task:" + id, "complete");
  EXPECT_EQ(query("SELECT status FROM task"), "done");
  EXPECT_EQ(win("task", "state"), "done");

  // Completing the movement suggestion marks the health slot done and records one activity
  // session.
  ok("move:" + clock.today, "complete");
  EXPECT_EQ(win("health", "state"), "done");
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM activity_session"), 1);
  EXPECT_EQ(events("rec_key = 'move:2025-03-10' AND event_type = 'complete'"), 1);

  ok("good:" + clock.today, "complete");
  EXPECT_EQ(win("good", "state"), "done");
  // After this third completion, the daily plan records completed_at at the clock's instant; each
  // completion wrote one event.
  EXPECT_EQ(query("SELECT completed_at FROM daily_plan"), std::to_string(clock.now));
  EXPECT_EQ(events("1"), 3);
}

TEST_F(RespondTest, AHealthKeyCompletesTheHealthSlot) {
  Preferences prefs;
  // With move disabled, the health slot holds a health action, and a health key completes it.
  prefs.disabled_kinds = {"move"};
  ASSERT_TRUE(save_preferences(store(), prefs));
  ok("health:" + clock.today, "complete");
  EXPECT_EQ(win("health", "action_type || state"), "healthdone");
  EXPECT_EQ(events("rec_key = 'health:2025-03-10' AND kind = 'health'"), 1);
}

TEST_F(RespondTest, ReopeningADismissedMovementWinLiftsTheDismissal) {
  ok("move:" + clock.today, "dismiss");
  ASSERT_EQ(win("health", "state"), "skipped");
  LocalNow later = advance(clock, kMsPerHour);
  // An hour later, reopening the slot makes it open again and removes the dismiss event as well.
  ASSERT_TRUE(reopen_win(store(), later, "health"));
  EXPECT_EQ(win("health", "state"), "open");
  EXPECT_EQ(events("1"), 0);
}

// A reported failure means nothing changed: the event is not left behind to hide a
// suggestion whose effect never happened.
TEST_F(RespondTest, ALaterStepFailingWritesNothing) {
  std::string id = add("Report", std::nullopt);
  struct Case {
    const char* event_type;
    const char* refused;  // the table whose change fails after the event was written
  } cases[] = {
      {"postpone", "task"},
      {"dismiss", "daily_action"},
  };
  for (const Case& c : cases) {
    // The trigger aborts any update on the named table. respond then fails with a database error,
    // and the event it had already written is gone with the rest.
    exec(std::string("CREATE TRIGGER refuse BEFORE UPDATE ON ") + c.refused +
         " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto result = respond(store(), clock, "task:" + id, c.event_type);
    ASSERT_FALSE(result) << c.event_type;
    EXPECT_EQ(result.error().kind(), StoreError::Kind::Database);
    EXPECT_EQ(events("1"), 0) << c.event_type;
    EXPECT_EQ(query("SELECT postponed_count || version FROM task"), "01") << c.event_type;
    EXPECT_EQ(win("task", "task_id || state || version"), id + "open1") << c.event_type;
    exec("DROP TRIGGER refuse");
  }
}

}  // namespace
}  // namespace kestro
