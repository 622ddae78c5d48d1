/*
 * Tests how movement_summary turns a goal, a week start and session dates into a weekly summary,
 * how that summary is written as JSON, and how the session store records, removes and lists
 * sessions in activity_session. The store tests run each write through in_transaction and then
 * read the table with raw SQL. Removing a session leaves a tombstone: deleted_at and updated_at
 * are set and version goes up. Recording again adds a new row instead of reviving the old one.
 */
#include "core/engine/movement.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/engine/plan.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::clock_at;
using testing::StoreTest;

// Days of March 2025; the week under test runs from Monday the 10th to Sunday the 16th.
std::string march(int day) {
  // Pads one-digit days with a zero, so march(9) gives "2025-03-09" and march(14) gives
  // "2025-03-14".
  return "2025-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
}

// The cases trace the rules. In "all days left needed", Friday the 14th of a week that starts
// Monday (1) leaves the 14th, 15th and 16th, so daysLeft is 3. That equals the 3 sessions
// remaining, so must is true. In "out of reach", 7 remaining against 6 days left gives must false.
// With week start 7, Saturday the 15th is the last day of the week, so daysLeft is 1.
TEST(MovementSummary, FollowsTheGoalAndItsRhythm) {
  struct Case {
    const char* name;
    int today;  // day of March 2025
    std::int64_t week_starts_on, goal;
    std::vector<std::string> sessions;
    // Brace initialisation fills the members in the order listed in the trailing comment, so each
    // expected row must follow it.
    MovementSummary expected;  // goal, done, remaining, daysLeft, isMovementDay, must
  } cases[] = {
      {"fresh week", 10, 1, 3, {}, {3, 0, 3, 7, true, false}},
      {"spacing 2, 1 day after", 11, 1, 3, {march(10)}, {3, 1, 2, 6, false, false}},
      {"spacing 2, 2 days after", 12, 1, 3, {march(10)}, {3, 1, 2, 5, true, false}},
      {"all days left needed", 14, 1, 3, {}, {3, 0, 3, 3, true, true}},
      {"session already today", 14, 1, 3, {march(14)}, {3, 1, 2, 3, false, false}},
      {"must overrides spacing", 15, 1, 3, {march(14)}, {3, 1, 2, 2, true, true}},
      {"must, done today", 14, 1, 4, {march(14)}, {4, 1, 3, 3, false, false}},
      {"out of reach", 11, 1, 7, {}, {7, 0, 7, 6, true, false}},
      {"out of reach, spaced", 15, 1, 5, {march(14)}, {5, 1, 4, 2, true, false}},
      {"out of reach, too close", 16, 1, 3, {march(15)}, {3, 1, 2, 1, false, false}},
      {"goal reached", 13, 1, 2, {march(10), march(12)}, {2, 2, 0, 4, false, false}},
      {"one day counts once", 14, 1, 3, {march(10), march(10)}, {3, 1, 2, 3, true, false}},
      {"last week spaces Monday", 10, 1, 3, {march(9)}, {3, 0, 3, 7, false, false}},
      {"goal 1, 2 days after", 10, 1, 1, {march(8)}, {1, 0, 1, 7, false, false}},
      {"goal 1, 3 days after", 10, 1, 1, {march(7)}, {1, 0, 1, 7, true, false}},
      {"Sunday week, Sunday", 16, 7, 3, {}, {3, 0, 3, 7, true, false}},
      {"Sunday week, Saturday", 15, 7, 1, {}, {1, 0, 1, 1, true, true}},
      {"future session ignored", 11, 1, 3, {march(12)}, {3, 0, 3, 6, true, false}},
      {"bad dates ignored", 11, 1, 3, {"2025-02-30", "", "garbage"}, {3, 0, 3, 6, true, false}},
      {"zero goal", 10, 1, 0, {}, {0, 0, 0, 7, false, false}},
      {"negative goal is 0", 10, 1, -2, {march(10)}, {0, 1, 0, 7, false, false}},
      {"huge goal", 10, 1, INT64_MAX, {}, {INT64_MAX, 0, INT64_MAX, 7, true, false}},
      // Stored week starts are not range-checked: any integer works modulo 7 (this one is a
      // Saturday start) without overflowing.
      {"extreme week start", 15, INT64_MIN, 3, {}, {3, 0, 3, 7, true, false}},
  };
  // The case name is streamed into the failure message so a mismatch shows which row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(movement_summary(march(c.today), c.week_starts_on, c.goal, c.sessions), c.expected)
        << c.name;
  }
}

// Comparing the dumped text, not parsed JSON, also checks the order of the members.
TEST(MovementSummary, JsonMembersInContractOrder) {
  EXPECT_EQ(to_json(MovementSummary{3, 1, 2, 6, false, true}).dump(),
            R"({"goal":3,"done":1,"remaining":2,"daysLeft":6,"isMovementDay":false,"must":true})");
}

TEST(MovementSummaryDeathTest, InvalidTodayIsACallerFault) {
  // EXPECT_DEATH runs the call in a child process and matches its error output against the given
  // pattern.
  EXPECT_DEATH(movement_summary("2025-02-30", 1, 3, {}), "today must be a valid date");
}

class MovementStore : public StoreTest {
 protected:
  // Runs one step inside its own transaction, as complete_win and reopen_win do.
  template <class Step>
  void in_transaction(Step step) {
    auto tx = sql::Transaction::begin(store().db());
    ASSERT_TRUE(tx) << tx.error().text();
    auto result = step(*tx);
    ASSERT_TRUE(result) << result.error().text();
    // The transaction is committed only after the step has succeeded. An ASSERT failure returns
    // from this helper, not from the calling test.
    ASSERT_TRUE(tx->commit());
  }
  std::vector<std::string> dates_since(const char* since) {
    auto dates = session_dates_since(store(), since);
    EXPECT_TRUE(dates) << dates.error().text();
    if (!dates) return {};
    // The order of session_dates_since's result is not relied on, so it is sorted before
    // comparison. On error the helper records a failure and returns an empty list.
    std::sort(dates->begin(), dates->end());
    return *dates;
  }
};

TEST_F(MovementStore, RecordRemoveRecordLeavesOneLiveSession) {
  const std::string win_id = "2025-03-10:health";
  Win win{"health", "done", "move", std::nullopt, "run", 10};
  LocalNow clock = clock_at("2025-03-10", 600);
  in_transaction(
      [&](sql::Transaction& tx) { return record_session(tx, store(), clock, win_id, win); });
  // The columns are joined into one text with ||. NULL would make the whole text NULL, so ifnull
  // turns NULL into a visible marker.
  EXPECT_EQ(query("SELECT session_date || '|' || activity || '|' || minutes || '|' || source || "
                  "'|' || daily_action_id || '|' || created_at || '|' || updated_at || '|' || "
                  "version || '|' || ifnull(deleted_at, 'live') || '|' || device_id || '|' || "
                  "ifnull(owner_id, 'no owner') FROM activity_session"),
            "2025-03-10|run|10|plan|" + win_id + "|" + std::to_string(clock.now) + "|" +
                std::to_string(clock.now) + "|1|live|" + store().device_id() + "|no owner");
  // The first row's id is kept so the tombstone can be told apart from the row recorded later.
  std::string first_id = query("SELECT id FROM activity_session");

  // Advancing the clock by one minute makes the removal stamps differ from created_at.
  LocalNow later = testing::advance(clock, kMsPerMinute);
  in_transaction(
      [&](sql::Transaction& tx) { return remove_sessions_of_win(tx, win_id, later.now); });
  EXPECT_EQ(query("SELECT deleted_at || '|' || updated_at || '|' || version FROM activity_session"),
            std::to_string(later.now) + "|" + std::to_string(later.now) + "|2");
  // A tombstoned session is no longer listed as a date.
  EXPECT_TRUE(dates_since("2025-02-24").empty());

  LocalNow again = testing::advance(later, kMsPerMinute);
  in_transaction(
      [&](sql::Transaction& tx) { return record_session(tx, store(), again, win_id, win); });
  // The re-recorded session is a new row beside the tombstone, not the old row revived.
  EXPECT_EQ(query_int("SELECT count(*) FROM activity_session"), 2);
  EXPECT_EQ(query_int("SELECT count(*) FROM activity_session WHERE deleted_at IS NULL AND id <> '" +
                      first_id + "'"),
            1);

  // A second removal touches only the live session; the old tombstone keeps its stamp.
  LocalNow last = testing::advance(again, kMsPerMinute);
  in_transaction(
      [&](sql::Transaction& tx) { return remove_sessions_of_win(tx, win_id, last.now); });
  // The first tombstone keeps the earlier deleted_at and version 2.
  EXPECT_EQ(query("SELECT deleted_at || '|' || version FROM activity_session WHERE id = '" +
                  first_id + "'"),
            std::to_string(later.now) + "|2");
  EXPECT_EQ(query_int("SELECT count(*) FROM activity_session WHERE deleted_at IS NULL"), 0);
}

TEST_F(MovementStore, WinWithoutActivityOrMinutesRecordsAWalkOf15) {
  Win win{"health", "done", "move", std::nullopt, std::nullopt, std::nullopt};
  in_transaction([&](sql::Transaction& tx) {
    // Without an activity or minutes, the stored row holds walk and 15.
    return record_session(tx, store(), clock_at("2025-03-10"), "2025-03-10:health", win);
  });
  EXPECT_EQ(query("SELECT activity || '|' || minutes FROM activity_session"), "walk|15");
}

TEST_F(MovementStore, RemovalOnlyTouchesTheReopenedWin) {
  Win win{"health", "done", "move", std::nullopt, "gym", 30};
  in_transaction([&](sql::Transaction& tx) {
    return record_session(tx, store(), clock_at("2025-03-09"), "2025-03-09:health", win);
  });
  in_transaction([&](sql::Transaction& tx) {
    // Win ids take the form date:slot, so removing the 10th's win leaves the 9th's session in
    // place.
    return remove_sessions_of_win(tx, "2025-03-10:health", clock_at("2025-03-10").now);
  });
  EXPECT_EQ(dates_since("2025-03-01"), std::vector<std::string>{"2025-03-09"});
}

TEST_F(MovementStore, SessionWritesRollBackWithTheTransaction) {
  Win win{"health", "done", "move", std::nullopt, "walk", 15};
  {
    // The transaction is destroyed at the end of this block without a commit, so the recorded
    // session must not remain.
    auto tx = sql::Transaction::begin(store().db());
    ASSERT_TRUE(tx);
    ASSERT_TRUE(record_session(*tx, store(), clock_at("2025-03-10"), "2025-03-10:health", win));
  }
  EXPECT_EQ(query_int("SELECT count(*) FROM activity_session"), 0);
}

TEST_F(MovementStore, DatesSinceSkipsOlderAndDeletedSessions) {
  exec(
      "INSERT INTO activity_session (id, session_date, activity, minutes, source, created_at, "
      "updated_at, deleted_at, device_id) VALUES "
      "('a', '2025-02-23', 'walk', 15, 'manual', 0, 0, NULL, 'd'), "
      "('b', '2025-02-24', 'walk', 15, 'manual', 0, 0, NULL, 'd'), "
      "('c', '2025-03-01', 'run', 20, 'manual', 0, 0, 5, 'd'), "
      "('d', '2025-03-10', 'run', 20, 'manual', 0, 0, NULL, 'd'), "
      "('e', '2025-03-10', 'gym', 20, 'manual', 0, 0, NULL, 'd'), "
      "('f', '2025-03-12', 'gym', 20, 'manual', 0, 0, NULL, 'd')");
  // Row a falls before the since date and c is deleted, so both are left out. The since date
  // itself counts, as b shows. Two sessions on the 10th appear twice, so dates are not
  // deduplicated here.
  EXPECT_EQ(dates_since("2025-02-24"),
            (std::vector<std::string>{"2025-02-24", "2025-03-10", "2025-03-10", "2025-03-12"}));
  // A since date after every session yields an empty list.
  EXPECT_TRUE(dates_since("2025-03-13").empty());
}

}  // namespace
}  // namespace kestro
