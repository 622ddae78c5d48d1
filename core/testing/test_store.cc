/*
 * Builds the test support: TempDir makes a uniquely named directory under the system temp path and
 * removes it recursively on destruction. clock_at and advance build LocalNow readings in a zone
 * equal to UTC. StoreTest opens a store in its own TempDir and runs raw SQL, turning errors into
 * test failures. The win helpers and insert_plan write one daily_plan row and its three
 * daily_action rows directly.
 */
#include "core/testing/test_store.h"

#include <cstdlib>
#include <random>

namespace kestro::testing {

TempDir::TempDir() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  // Draws new names until one is not already taken, then creates it.
  do {
    path_ = base / ("kestro-test-" + std::to_string(random()) + std::to_string(random()));
  } while (std::filesystem::exists(path_));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

LocalNow clock_at(const std::string& today, int minute_of_day) {
  // A date that does not parse fails the test but still yields a clock, built on day 0 through
  // value_or(0).
  auto day = parse_date(today);
  EXPECT_TRUE(day.has_value()) << today;
  LocalNow clock;
  clock.today = today;
  clock.time_zone = "Etc/UTC";
  clock.minute_of_day = minute_of_day;
  clock.now = day.value_or(0) * kMsPerDay + minute_of_day * kMsPerMinute;
  clock.next_day_start = (day.value_or(0) + 1) * kMsPerDay;
  return clock;
}

LocalNow advance(const LocalNow& clock, EpochMs ms) {
  EpochMs now = clock.now + ms;
  // Uses floor division so that moments before the epoch fall on the earlier day. For now = -1,
  // the expression gives (-1 - kMsPerDay + 1) / kMsPerDay = -1, where plain division would give
  // day 0.
  DayNumber day = now >= 0 ? now / kMsPerDay : (now - kMsPerDay + 1) / kMsPerDay;
  LocalNow moved =
      clock_at(format_date(day), static_cast<int>((now - day * kMsPerDay) / kMsPerMinute));
  // clock_at rebuilds the time from whole minutes, which drops seconds and milliseconds, so the
  // exact moment is restored here.
  moved.now = now;
  return moved;
}

StoreTest::StoreTest() {
  auto opened = open_store(dir_.path());
  // When the store fails to open, the failure is recorded and store_ stays empty.
  if (!opened) {
    ADD_FAILURE() << opened.error().text();
    return;
  }
  store_.emplace(std::move(opened).value());
}

std::string StoreTest::query(const std::string& sql) {
  auto stmt = store().db().prepare(sql);
  if (!stmt) {
    ADD_FAILURE() << sql << ": " << stmt.error().text();
    return "";
  }
  auto row = stmt->step();
  if (!row) {
    ADD_FAILURE() << sql << ": " << row.error().text();
    return "";
  }
  // Only the first row is stepped; when there is no row at all, the result is "".
  return *row ? stmt->get_text(0) : "";
}

std::int64_t StoreTest::query_int(const std::string& sql) {
  std::string text = query(sql);
  // An empty text reads as 0, so NULL, no row and a stored 0 all give the same number.
  return text.empty() ? 0 : std::stoll(text);
}

void StoreTest::exec(const std::string& sql) {
  auto result = store().db().exec(sql.c_str());
  if (!result) ADD_FAILURE() << sql << ": " << result.error().text();
}

WinRow task_win(std::string task_id, std::string state) {
  return {"task", std::move(task_id), std::nullopt, std::nullopt, std::move(state)};
}

WinRow empty_win(std::string state) {
  return {"empty", std::nullopt, std::nullopt, std::nullopt, std::move(state)};
}

WinRow move_win(std::string activity, std::optional<std::int64_t> minutes, std::string state) {
  return {"move", std::nullopt, std::move(activity), minutes, std::move(state)};
}

WinRow health_win(std::optional<std::string> action_key, std::string state) {
  return {"health", std::nullopt, std::move(action_key), std::nullopt, std::move(state)};
}

WinRow good_win(std::optional<std::string> action_key, std::string state) {
  return {"good", std::nullopt, std::move(action_key), std::nullopt, std::move(state)};
}

void StoreTest::insert_plan(const std::string& date, const WinRow& task, const WinRow& health,
                            const WinRow& good) {
  // The plan row goes in first, and the action rows below carry its plan_date.
  auto plan = sql::run(store().db(),
                       "INSERT INTO daily_plan (plan_date, time_zone, created_at, updated_at, "
                       "device_id) VALUES (?1, 'Etc/UTC', 1, 1, 'd')",
                       date);
  if (!plan) ADD_FAILURE() << plan.error().text();
  // Each win is taken by pointer and paired with its slot name. A row's id joins date and slot,
  // for example "2025-03-14:task".
  for (const auto& [slot, win] :
       {std::pair{"task", &task}, std::pair{"health", &health}, std::pair{"good", &good}}) {
    auto row = sql::run(store().db(),
                        "INSERT INTO daily_action (id, plan_date, slot, action_type, task_id, "
                        "action_key, minutes, state, created_at, updated_at, device_id) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 1, 1, 'd')",
                        date + ":" + slot, date, slot, win->action_type, win->task_id,
                        win->action_key, win->minutes, win->state);
    if (!row) ADD_FAILURE() << row.error().text();
  }
}

}  // namespace kestro::testing
