#include "core/engine/movement.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/engine/win.h"
#include "core/store/preferences.h"

namespace kestro {
namespace {

// The least number of days between two movement days that the goal's rhythm asks for.
std::int64_t spacing(std::int64_t goal) {
  if (goal < 1 || goal > 7) return 1;
  return std::min<std::int64_t>(7 / goal, 3);
}

}  // namespace

OrderedJson to_json(const MovementSummary& summary) {
  // Member names and order: a contract with the interface.
  OrderedJson out = OrderedJson::object();
  out["goal"] = summary.goal;
  out["done"] = summary.done;
  out["remaining"] = summary.remaining;
  out["daysLeft"] = summary.days_left;
  out["isMovementDay"] = summary.is_movement_day;
  out["must"] = summary.must;
  return out;
}

MovementSummary movement_summary(std::string_view today, std::int64_t week_starts_on,
                                 std::int64_t weekly_goal,
                                 const std::vector<std::string>& session_dates) {
  auto parsed_today = parse_date(today);
  if (!parsed_today) {
    // Every caller passes the clock's own today; a bad one is a bug upstream, and guessing a
    // date would plan the wrong week.
    std::fprintf(stderr, "KESTRO.: today must be a valid date\n");
    std::abort();
  }
  const DayNumber t = *parsed_today;
  // Stored preferences are not range-checked, so the week start may be any integer; the
  // result only depends on it modulo 7, and reducing first keeps the arithmetic in range.
  const std::int64_t start = ((week_starts_on % 7) + 7) % 7;
  const DayNumber offset = days_since_week_start(t, start);
  const DayNumber week_start = t - offset;

  // Sessions after today (another device's clock, a future-dated import) never count.
  std::vector<DayNumber> days;
  for (const std::string& text : session_dates) {
    if (auto d = parse_date(text); d && *d <= t) days.push_back(*d);
  }
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());

  MovementSummary s;
  s.goal = std::max<std::int64_t>(weekly_goal, 0);
  s.done = std::count_if(days.begin(), days.end(), [&](DayNumber d) { return d >= week_start; });
  s.remaining = std::max<std::int64_t>(s.goal - s.done, 0);
  s.days_left = 7 - offset;
  const bool none_today = days.empty() || days.back() != t;
  if (s.remaining == 0) return s;
  if (s.remaining == s.days_left) {
    // Every day left is needed: the rhythm no longer applies.
    s.is_movement_day = s.must = none_today;
    return s;
  }
  if (!none_today) return s;
  auto last = std::lower_bound(days.begin(), days.end(), t);  // first day >= t, i.e. end or t
  s.is_movement_day = last == days.begin() || t - *std::prev(last) >= spacing(s.goal);
  return s;
}

StoreResult<std::vector<std::string>> session_dates_since(Store& store, std::string_view since) {
  return sql::read_rows(store.db(),
                        "SELECT session_date FROM activity_session WHERE deleted_at IS NULL AND "
                        "session_date >= ?1",
                        sql::first_text, since);
}

StoreResult<void> record_session(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                 const std::string& win_id, const Win& win) {
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt, tx.db().prepare("INSERT INTO activity_session (id, session_date, activity, "
                                 "minutes, source, daily_action_id, created_at, updated_at, "
                                 "device_id) VALUES (?1, ?2, ?3, ?4, 'plan', ?5, ?6, ?6, ?7)"));
  return stmt.bind(1, store.new_id())
      .bind(2, clock.today)
      .bind(3, win.action_key.value_or(kDefaultActivity))
      .bind(4, win.minutes.value_or(kDefaultActivityMinutes))
      .bind(5, win_id)
      .bind(6, clock.now)
      .bind(7, store.device_id())
      .run();
}

StoreResult<void> remove_sessions_of_win(sql::Transaction& tx, const std::string& win_id,
                                         EpochMs now) {
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt,
      tx.db().prepare("UPDATE activity_session SET deleted_at = ?2, updated_at = ?2, version = "
                      "version + 1 WHERE daily_action_id = ?1 AND deleted_at IS NULL"));
  return stmt.bind(1, win_id).bind(2, now).run();
}

}  // namespace kestro
