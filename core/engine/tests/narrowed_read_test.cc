// The narrowed read of the open tasks against the whole list: random stores of up to 20,000
// tasks of every shape (dates near, far, past and broken; estimates around every step;
// undated tasks of every age; postponements and importance out of range; values of odd types
// from another client), read at several times of day, with and without available minutes,
// a main task, suppressed tasks and an easy day. Every rule that looks at the tasks must
// answer alike for both readings.
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/easy_day.h"
#include "core/engine/recommend.h"
#include "core/engine/recommendation_events.h"
#include "core/engine/respond.h"
#include "core/engine/today.h"
#include "core/store/schema.h"
#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Monday 2025-03-10.
constexpr DayNumber kDay = 20157;
constexpr const char* kToday = "2025-03-10";
constexpr EpochMs kMidnight = kDay * kMsPerDay;

class Filler {
 public:
  // `near_per_mille`: how many of a thousand tasks are due within two weeks or overdue; with
  // many, those always win and the far tasks are never chosen.
  Filler(std::uint32_t seed, int near_per_mille) : random_(seed), near_(near_per_mille) {}

  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random_);
  }

  std::optional<std::string> due() {
    if (pick(1000) < near_) return format_date(kDay + between(-30, 14));
    switch (pick(10)) {
      case 0:
      case 1:
      case 2:
        return format_date(kDay + between(15, 400));
      case 3:
        // Broken dates are rare: each one is listed, and as undated it often wins. Some
        // SQLite versions' date() passes a day past the month's end ("2099-02-30").
        if (pick(20) != 0) return std::nullopt;
        return std::vector<std::string>{"2025-02-30", "soon",       "2025-3-12",       "9999-12-31",
                                        "2099-02-30", "2099-11-31", "2026-01-01T09:00"}[pick(7)];
      default:
        return std::nullopt;
    }
  }
  std::optional<std::int64_t> estimate() {
    if (pick(3) == 0) return std::nullopt;
    if (pick(20) == 0) return std::vector<std::int64_t>{0, -5, 100000}[pick(3)];
    return std::vector<std::int64_t>{5, 10, 11, 15, 16, 25, 29, 30, 31, 45, 60, 120}[pick(12)];
  }
  std::int64_t importance() {
    if (pick(50) == 0) return std::vector<std::int64_t>{-1, 3, 7}[pick(3)];
    return pick(3);
  }
  std::int64_t postponed() {
    if (pick(50) == 0) return -2;
    return pick(4) == 0 ? between(1, 6) : 0;
  }
  EpochMs created(EpochMs now) {
    if (pick(100) == 0) return std::vector<EpochMs>{-kMidnight, now + kMsPerDay}[pick(2)];
    // Ages around both steps, to the millisecond.
    return now - between(0, 45 * kMsPerDay);
  }

 private:
  std::mt19937 random_;
  int near_;
};

// Writes `count` tasks in one transaction; a few rows carry values of odd types.
std::vector<std::string> fill(Store& store, Filler& filler, int count, EpochMs now) {
  std::vector<std::string> ids;
  auto tx = sql::Transaction::begin_write(store.db());
  EXPECT_TRUE(tx);
  for (int i = 0; i < count; ++i) {
    std::string id = store.new_id();
    auto insert = store.db().prepare(
        "INSERT INTO task (id, title, importance, due_date, estimate_minutes, postponed_count, "
        "created_at, updated_at, device_id, status) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, 'd', "
        "?8)");
    EXPECT_TRUE(insert);
    const bool done = filler.pick(10) == 0;
    EXPECT_TRUE(insert->bind(1, id)
                    .bind(2, "Task " + std::to_string(i))
                    .bind(3, filler.importance())
                    .bind(4, filler.due())
                    .bind(5, filler.estimate())
                    .bind(6, filler.postponed())
                    .bind(7, filler.created(now))
                    .bind(8, done ? "done" : "open")
                    .run());
    if (!done) ids.push_back(id);
  }
  for (const char* odd : {"importance = 1.5", "postponed_count = 'many'", "estimate_minutes = 2.5",
                          "due_date = 20250312", "created_at = 'yesterday'"}) {
    EXPECT_TRUE(sql::run(store.db(), std::string("UPDATE task SET ") + odd + " WHERE id = ?1",
                         ids[static_cast<std::size_t>(filler.pick(static_cast<int>(ids.size())))]));
  }
  EXPECT_TRUE(tx->commit());
  return ids;
}

void set_day(Store& store, Filler& filler, const std::vector<std::string>& ids, EpochMs now) {
  ASSERT_TRUE(sql::run(store.db(), "DELETE FROM daily_action"));
  ASSERT_TRUE(sql::run(store.db(), "DELETE FROM recommendation_event"));
  ASSERT_TRUE(sql::run(store.db(), "DELETE FROM easy_day"));
  auto pick_id = [&] {
    return ids[static_cast<std::size_t>(filler.pick(static_cast<int>(ids.size())))];
  };
  const bool has_main = filler.pick(3) != 0;
  ASSERT_TRUE(sql::run(store.db(),
                       "INSERT INTO daily_action (id, plan_date, slot, action_type, task_id, "
                       "action_key, minutes, state, created_at, updated_at, device_id) VALUES "
                       "(?1 || ':task', ?1, 'task', ?2, ?3, NULL, NULL, 'open', 1, 1, 'd'), "
                       "(?1 || ':health', ?1, 'health', 'move', NULL, 'walk', 20, 'open', 1, 1, "
                       "'d'), (?1 || ':good', ?1, 'good', 'good', NULL, 'thank', NULL, 'open', 1, "
                       "1, 'd')",
                       kToday, has_main ? "task" : "empty",
                       has_main ? std::optional<std::string>(pick_id()) : std::nullopt));
  const int suppressed = filler.pick(5);
  for (int i = 0; i < suppressed; ++i) {
    ASSERT_TRUE(insert_recommendation_event(store, "task:" + pick_id(), "task", "postpone",
                                            now - kMsPerHour, now + kMsPerHour));
  }
  if (filler.pick(4) == 0) {
    ASSERT_TRUE(sql::run(store.db(),
                         "INSERT INTO easy_day (plan_date, applied_at, device_id) VALUES (?1, 1, "
                         "'d')",
                         kToday));
  }
}

LocalNow reading_at(int minute) {
  LocalNow clock = testing::clock_at(kToday, minute);
  return clock;
}

std::string describe(const NextAction& next) {
  return to_json(next).dump();
}

// The first minute in the next two days at which the horizon stops holding.
int horizon_end(const TimeHorizon& horizon, const LocalNow& clock) {
  for (int minute = 1; minute < 2 * 1440; ++minute) {
    if (!horizon.holds(testing::advance(clock, minute * kMsPerMinute))) return minute;
  }
  return -1;
}

TEST(NarrowedRead, ChoosesWhatTheWholeListChooses) {
  const std::vector<int> sizes =
      kSanitized ? std::vector<int>{300, 2500} : std::vector<int>{300, 2500, 20000};
  const std::vector<int> minutes = {450, 600, 780, 1000, 1150, 1330};
  const std::vector<std::optional<std::int64_t>> available = {std::nullopt, 10, 20, 30, 45};
  std::uint32_t seed = 1;
  for (int size : sizes) {
    for (int near_per_mille : {0, 10, 200}) {
      ++seed;
      TempDir dir;
      auto store = open_store(dir.path());
      ASSERT_TRUE(store) << store.error().text();
      Filler filler(seed, near_per_mille);
      const std::vector<std::string> ids = fill(*store, filler, size, reading_at(600).now);
      for (int round = 0; round < 6; ++round) {
        const LocalNow clock = reading_at(
            minutes[static_cast<std::size_t>(filler.pick(static_cast<int>(minutes.size())))]);
        ASSERT_NO_FATAL_FAILURE(set_day(*store, filler, ids, clock.now));
        const auto minutes_free =
            available[static_cast<std::size_t>(filler.pick(static_cast<int>(available.size())))];
        auto all = load_context(*store, clock, minutes_free, TaskReading::kAll);
        auto narrowed = load_context(*store, clock, minutes_free, TaskReading::kNarrowed);
        ASSERT_TRUE(all) << all.error().text();
        ASSERT_TRUE(narrowed) << narrowed.error().text();
        std::ostringstream where;
        where << "seed " << seed << ", " << size << " tasks, round " << round << ", minute "
              << clock.minute_of_day << ", listed " << narrowed->tasks.size();
        SCOPED_TRACE(where.str());

        EXPECT_LT(narrowed->tasks.size(), all->tasks.size());
        EXPECT_EQ(open_task_count(*narrowed), open_task_count(*all));
        EXPECT_EQ(describe(next_action(*narrowed)), describe(next_action(*all)));
        EXPECT_EQ(easy_plan_available(*narrowed), easy_plan_available(*all));
        auto offer_text = [](const std::optional<EasyOffer>& offer) {
          return offer ? to_json(*offer).dump() : std::string("none");
        };
        EXPECT_EQ(offer_text(easy_offer(*narrowed)), offer_text(easy_offer(*all)));
        EXPECT_EQ(easy_plan_json(compute_easy_plan(*narrowed, {}), *narrowed).dump(),
                  easy_plan_json(compute_easy_plan(*all, {}), *all).dump());

        TimeHorizon from_all(clock);
        TimeHorizon from_narrowed(clock);
        note_today_changes(*all, from_all);
        note_today_changes(*narrowed, from_narrowed);
        EXPECT_EQ(horizon_end(from_narrowed, clock), horizon_end(from_all, clock));
      }
    }
  }
}

// The SQL condition that the indexes and the narrowed read use for "a date" accepts exactly
// the texts that parse_date does.
TEST(NarrowedRead, TheQueriesKnowADateAsTheRulesDo) {
  TempDir dir;
  auto store = open_store(dir.path());
  ASSERT_TRUE(store);
  std::vector<std::string> texts = {"",
                                    "soon",
                                    "2026-1-01",
                                    " 2026-01-01",
                                    "2026-01-01 ",
                                    "2026/01/01",
                                    "2026-01-01T09:00",
                                    "+2026-01-01",
                                    "2026-01-1a",
                                    "now",
                                    "２０２６-01-01"};
  for (const char* year :
       {"0000", "0001", "0004", "0100", "0400", "1900", "2000", "2023", "2024", "2100", "9999"}) {
    for (int month = 0; month <= 13; ++month) {
      for (int day = 0; day <= 32; ++day) {
        char text[16];
        std::snprintf(text, sizeof text, "%s-%02d-%02d", year, month, day);
        texts.push_back(text);
      }
    }
  }
  for (const std::string& text : texts) {
    auto valid = sql::read_row(store->db(),
                               std::string("SELECT coalesce(") + schema::kValidDueDate +
                                   ", 0) FROM (SELECT ?1 AS due_date)",
                               sql::first_int, text);
    ASSERT_TRUE(valid && *valid) << text;
    EXPECT_EQ(**valid != 0, parse_date(text).has_value()) << text;
  }
}

// A day past its month's end is no date, whatever the system's SQLite makes of it (3.40's
// date() gives "2099-02-30" back unchanged): the task ranks as undated, and the narrowed read
// must list it although its text lies far ahead.
TEST(NarrowedRead, ADayPastTheMonthsEndCountsAsNoDate) {
  TempDir dir;
  auto store = open_store(dir.path());
  ASSERT_TRUE(store);
  const LocalNow clock = reading_at(600);
  const EpochMs month_and_more = clock.now - 40 * kMsPerDay;
  auto add = [&](int importance, std::optional<std::string> due, EpochMs created) {
    std::string id = store->new_id();
    EXPECT_TRUE(sql::run(store->db(),
                         "INSERT INTO task (id, title, importance, due_date, estimate_minutes, "
                         "created_at, updated_at, device_id, status) VALUES (?1, 'Task', ?2, ?3, "
                         "30, ?4, ?4, 'd', 'open')",
                         id, importance, due, created));
    return id;
  };
  for (int i = 0; i < 300; ++i) add(0, std::nullopt, clock.now);
  for (int i = 0; i < 3; ++i) add(2, std::nullopt, month_and_more);
  for (const char* broken : {"2099-02-30", "2099-11-31"}) {
    SCOPED_TRACE(broken);
    // Older than the three alike, so first in task order.
    const std::string id = add(2, broken, month_and_more - kMsPerDay);
    auto narrowed = load_context(*store, clock, std::nullopt, TaskReading::kNarrowed);
    auto all = load_context(*store, clock, std::nullopt, TaskReading::kAll);
    ASSERT_TRUE(narrowed && all);
    EXPECT_EQ(describe(next_action(*narrowed)), describe(next_action(*all)));
    EXPECT_NE(describe(next_action(*all)).find(id), std::string::npos);
    ASSERT_TRUE(sql::run(store->db(), "DELETE FROM task WHERE id = ?1", id));
  }
}

// Automatic reading: a small store is read whole, a large one narrowed, and the Today view
// tells the same count either way.
TEST(NarrowedRead, AutomaticReadingNarrowsOnlyLargeStores) {
  TempDir dir;
  auto store = open_store(dir.path());
  ASSERT_TRUE(store);
  Filler filler(7, 100);
  const LocalNow clock = reading_at(600);
  auto ids = fill(*store, filler, 100, clock.now);
  auto small = load_context(*store, clock, std::nullopt);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->tasks.size(), ids.size());
  EXPECT_EQ(small->unlisted.count, 0);

  auto more = fill(*store, filler, 1000, clock.now);
  auto large = load_context(*store, clock, std::nullopt);
  ASSERT_TRUE(large);
  EXPECT_GT(large->unlisted.count, 0);
  auto today = get_today(*store, clock, std::nullopt);
  ASSERT_TRUE(today);
  EXPECT_EQ(today->open_task_count, static_cast<std::int64_t>(ids.size() + more.size()));
}

}  // namespace
}  // namespace kestro
