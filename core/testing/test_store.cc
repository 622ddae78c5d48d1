#include "core/testing/test_store.h"

#include <cstdlib>
#include <random>

namespace kestro::testing {

TempDir::TempDir() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  do {
    path_ = base / ("kestro-test-" + std::to_string(random()) + std::to_string(random()));
  } while (std::filesystem::exists(path_));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

LocalNow clock_at(const std::string& today, int minute_of_day) {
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
  DayNumber day = now >= 0 ? now / kMsPerDay : (now - kMsPerDay + 1) / kMsPerDay;
  LocalNow moved =
      clock_at(format_date(day), static_cast<int>((now - day * kMsPerDay) / kMsPerMinute));
  moved.now = now;
  return moved;
}

StoreTest::StoreTest() {
  auto opened = open_store(dir_.path());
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
  return *row ? stmt->get_text(0) : "";
}

std::int64_t StoreTest::query_int(const std::string& sql) {
  std::string text = query(sql);
  return text.empty() ? 0 : std::stoll(text);
}

void StoreTest::exec(const std::string& sql) {
  auto result = store().db().exec(sql.c_str());
  if (!result) ADD_FAILURE() << sql << ": " << result.error().text();
}

void StoreTest::insert_plan(const std::string& date, const std::string& task_win,
                            const std::string& health_win, const std::string& good_win) {
  exec(
      "INSERT INTO daily_plan (plan_date, time_zone, created_at, updated_at, device_id) "
      "VALUES ('" +
      date + "', 'Etc/UTC', 1, 1, 'd')");
  std::string rows;
  for (const auto& [slot, values] : {std::pair{"task", &task_win}, std::pair{"health", &health_win},
                                     std::pair{"good", &good_win}}) {
    if (!rows.empty()) rows += ", ";
    rows +=
        "('" + date + ":" + slot + "', '" + date + "', '" + slot + "', " + *values + ", 1, 1, 'd')";
  }
  exec(
      "INSERT INTO daily_action (id, plan_date, slot, action_type, task_id, action_key, "
      "minutes, state, created_at, updated_at, device_id) VALUES " +
      rows);
}

}  // namespace kestro::testing
