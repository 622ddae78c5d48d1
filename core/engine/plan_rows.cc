// The day plan's rows.
//
// Invariants this file keeps:
//  1. A date has either no plan or a plan row with exactly three wins (task, health, good);
//     ensure_plan writes all four rows in one transaction. Wins another client wrote without
//     their plan row are kept: only the missing rows are added.
//  2. Win ids are date + ":" + slot; every win statement addresses its row by that id.
//  3. update_plan_completion recomputes completed_at from the wins inside the caller's
//     transaction, so it never disagrees with the wins it counts once that commits.
//  4. A task win that holds a task is "task"; without one it is "empty" with a NULL task id.
//  5. Every operation that looks before it writes does both in one write transaction
//     (begin_write), so another process cannot slip the row it looked for in between.
#include "core/engine/plan_rows.h"

#include <algorithm>

#include "core/engine/movement.h"
#include "core/engine/rotation.h"
#include "core/engine/task_rank.h"
#include "core/engine/vocabulary.h"

namespace kestro {
namespace {

// The texts of the first column, as a set.
template <class... Values>
StoreResult<std::set<std::string>> read_texts(Store& store, std::string_view sql,
                                              const Values&... values) {
  KESTRO_ASSIGN_OR_RETURN(auto texts, sql::read_rows(store.db(), sql, sql::first_text, values...));
  return std::set<std::string>(std::make_move_iterator(texts.begin()),
                               std::make_move_iterator(texts.end()));
}

StoreResult<bool> query_exists(sql::Connection& db, std::string_view sql, std::string_view date) {
  KESTRO_ASSIGN_OR_RETURN(auto found, sql::read_row(db, sql, sql::first_int, date));
  return found.value_or(0) != 0;
}

constexpr const char* kPlanExists = "SELECT EXISTS(SELECT 1 FROM daily_plan WHERE plan_date = ?1)";
constexpr const char* kEasyDayExists = "SELECT EXISTS(SELECT 1 FROM easy_day WHERE plan_date = ?1)";

Win read_win(const sql::Statement& stmt) {
  Win win;
  win.slot = stmt.get_text(0);
  win.state = stmt.get_text(1);
  win.action_type = stmt.get_text(2);
  win.task_id = stmt.get_opt_text(3);
  win.action_key = stmt.get_opt_text(4);
  win.minutes = stmt.get_opt_int(5);
  return win;
}

StoreResult<std::vector<Win>> read_wins(sql::Connection& db, std::string_view date) {
  return sql::read_rows(db,
                        "SELECT slot, state, action_type, task_id, action_key, minutes "
                        "FROM daily_action WHERE plan_date = ?1 "
                        "ORDER BY CASE slot WHEN 'task' THEN 0 WHEN 'health' THEN 1 ELSE 2 END",
                        read_win, date);
}

// Today's task win, or none when today has no plan (callers run ensure_plan first, so that
// means another client left the plan without one; there is then nothing to keep in step).
StoreResult<std::optional<Win>> task_win_of(Store& store, std::string_view date) {
  auto win = find_win(store, date, "task");
  if (win) return std::optional<Win>(std::move(win).value());
  if (win.error().kind() == StoreError::Kind::NotFound) return std::optional<Win>();
  return unexpected(std::move(win).error());
}

// Chooses among the tasks that are not suppressed now and points the task win at the choice,
// or empties it.
StoreResult<void> choose_task_win(Store& store, const LocalNow& clock) {
  KESTRO_ASSIGN_OR_RETURN(DayNumber today, today_number(clock));
  KESTRO_ASSIGN_OR_RETURN(std::vector<OpenTask> tasks, eligible_open_tasks(store, clock.now));
  const OpenTask* chosen = choose_task(tasks, today, clock.now);
  return set_task_win(store, clock.today,
                      chosen ? std::optional<std::string>(chosen->id) : std::nullopt, clock.now);
}

// The plan row of today, and the wins whose slots have no row yet. Another client that
// shares the schema may have written today's wins without the plan row; those are kept.
StoreResult<void> insert_plan(sql::Transaction& tx, Store& store, const LocalNow& clock,
                              const std::vector<Win>& wins,
                              const std::set<std::string>& existing_slots) {
  {
    KESTRO_ASSIGN_OR_RETURN(
        auto plan, tx.db().prepare("INSERT INTO daily_plan (plan_date, time_zone, created_at, "
                                   "updated_at, device_id) VALUES (?1, ?2, ?3, ?3, ?4)"));
    KESTRO_TRY(plan.bind(1, clock.today)
                   .bind(2, clock.time_zone)
                   .bind(3, clock.now)
                   .bind(4, store.device_id())
                   .run());
  }
  for (const Win& win : wins) {
    if (existing_slots.contains(win.slot)) continue;
    KESTRO_ASSIGN_OR_RETURN(
        auto insert,
        tx.db().prepare("INSERT INTO daily_action (id, plan_date, slot, action_type, task_id, "
                        "action_key, minutes, created_at, updated_at, device_id) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?9)"));
    KESTRO_TRY(insert.bind(1, win_id(clock.today, win.slot))
                   .bind(2, clock.today)
                   .bind(3, win.slot)
                   .bind(4, win.action_type)
                   .bind(5, win.task_id)
                   .bind(6, win.action_key)
                   .bind(7, win.minutes)
                   .bind(8, clock.now)
                   .bind(9, store.device_id())
                   .run());
  }
  // Wins found in place may already be done; the new plan row must say so.
  if (!existing_slots.empty()) KESTRO_TRY(update_plan_completion(tx, clock.today, clock.now));
  return {};
}

}  // namespace

StoreResult<DayNumber> today_number(const LocalNow& clock) {
  auto today = parse_date(clock.today);
  if (!today) return unexpected(StoreError::invalid("today is not a date"));
  return *today;
}

std::vector<Win> build_wins(const std::vector<OpenTask>& tasks, const Preferences& prefs,
                            bool is_movement_day, const ContentCatalogue& content,
                            const std::set<std::string>& recent, DayNumber today, EpochMs now) {
  std::vector<Win> wins(3);
  Win& task = wins[0];
  task.slot = "task";
  task.state = "open";
  // No suppression applies here: a new day starts from every open task.
  if (const OpenTask* chosen = choose_task(tasks, today, now)) {
    task.action_type = "task";
    task.task_id = chosen->id;
  } else {
    task.action_type = "empty";
  }

  Win& health = wins[1];
  health.slot = "health";
  health.state = "open";
  const bool move_disabled = std::find(prefs.disabled_kinds.begin(), prefs.disabled_kinds.end(),
                                       "move") != prefs.disabled_kinds.end();
  if (is_movement_day && !move_disabled) {
    health.action_type = "move";
    health.action_key = prefs.activity;
    health.minutes = prefs.activity_minutes;
  } else {
    health.action_type = "health";
    health.action_key = rotate(content.health, recent, today);
  }

  Win& good = wins[2];
  good.slot = "good";
  good.state = "open";
  good.action_type = "good";
  good.action_key = rotate(content.good, recent, today);
  return wins;
}

StoreResult<bool> plan_exists(Store& store, std::string_view date) {
  return query_exists(store.db(), kPlanExists, date);
}

StoreResult<void> ensure_plan(Store& store, const LocalNow& clock) {
  // The plan nearly always exists; only its absence needs the write lock.
  KESTRO_ASSIGN_OR_RETURN(bool planned, plan_exists(store, clock.today));
  if (planned) return {};
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return ensure_plan(tx, store, clock); });
}

StoreResult<void> ensure_plan(sql::Transaction& tx, Store& store, const LocalNow& clock) {
  KESTRO_ASSIGN_OR_RETURN(bool planned, plan_exists(store, clock.today));
  if (planned) return {};
  KESTRO_ASSIGN_OR_RETURN(DayNumber today, today_number(clock));
  KESTRO_ASSIGN_OR_RETURN(
      std::set<std::string> existing_slots,
      read_texts(store, "SELECT slot FROM daily_action WHERE plan_date = ?1", clock.today));
  KESTRO_ASSIGN_OR_RETURN(Preferences prefs, load_preferences(store));
  const std::string window_start = format_date(today - kRecentWindowDays);
  KESTRO_ASSIGN_OR_RETURN(
      std::set<std::string> recent,
      read_texts(store,
                 "SELECT DISTINCT action_key FROM daily_action WHERE plan_date >= ?1 AND "
                 "plan_date < ?2 AND action_type IN ('good', 'health') AND action_key IS NOT NULL",
                 window_start, clock.today));
  KESTRO_ASSIGN_OR_RETURN(std::vector<std::string> sessions,
                          session_dates_since(store, window_start));
  KESTRO_ASSIGN_OR_RETURN(std::vector<OpenTask> tasks, open_tasks(store));
  const MovementSummary movement =
      movement_summary(clock.today, prefs.week_starts_on, prefs.weekly_goal, sessions);
  return insert_plan(tx, store, clock,
                     build_wins(tasks, prefs, movement.is_movement_day, bundled_content(), recent,
                                today, clock.now),
                     existing_slots);
}

StoreResult<std::vector<Win>> load_wins(Store& store, std::string_view date) {
  return read_wins(store.db(), date);
}

StoreResult<Win> find_win(Store& store, std::string_view date, std::string_view slot) {
  KESTRO_ASSIGN_OR_RETURN(auto win, sql::read_row(store.db(),
                                                  "SELECT slot, state, action_type, task_id, "
                                                  "action_key, minutes FROM daily_action "
                                                  "WHERE id = ?1",
                                                  read_win, win_id(date, slot)));
  if (!win) return unexpected(StoreError::not_found());
  return std::move(*win);
}

StoreResult<bool> easy_day_active(Store& store, std::string_view date) {
  return query_exists(store.db(), kEasyDayExists, date);
}

StoreResult<std::vector<OpenTask>> eligible_open_tasks(Store& store, EpochMs now) {
  KESTRO_ASSIGN_OR_RETURN(std::vector<OpenTask> tasks, open_tasks(store));
  KESTRO_ASSIGN_OR_RETURN(auto keys, sql::read_rows(store.db(),
                                                    "SELECT rec_key FROM recommendation_event "
                                                    "WHERE kind = 'task' AND until_ms > ?1",
                                                    sql::first_text, now));
  const std::set<std::string> suppressed(keys.begin(), keys.end());
  std::erase_if(tasks,
                [&](const OpenTask& task) { return suppressed.contains(task_key(task.id)); });
  return tasks;
}

StoreResult<void> set_task_win(Store& store, std::string_view date,
                               const std::optional<std::string>& task_id, EpochMs now) {
  KESTRO_ASSIGN_OR_RETURN(
      auto update, store.db().prepare("UPDATE daily_action SET action_type = ?2, task_id = ?3, "
                                      "state = 'open', completed_at = NULL, updated_at = ?4, "
                                      "version = version + 1 WHERE id = ?1"));
  return update.bind(1, win_id(date, "task"))
      .bind(2, task_id ? "task" : "empty")
      .bind(3, task_id)
      .bind(4, now)
      .run();
}

StoreResult<void> fill_task_win(sql::Transaction& /*tx*/, Store& store, const LocalNow& clock) {
  KESTRO_ASSIGN_OR_RETURN(std::optional<Win> win, task_win_of(store, clock.today));
  if (!win || win->action_type != "empty") return {};
  KESTRO_ASSIGN_OR_RETURN(DayNumber today, today_number(clock));
  KESTRO_ASSIGN_OR_RETURN(std::vector<OpenTask> tasks, eligible_open_tasks(store, clock.now));
  const OpenTask* chosen = choose_task(tasks, today, clock.now);
  // Nothing eligible: the win stays as it is rather than being rewritten to the same state.
  if (chosen == nullptr) return {};
  return set_task_win(store, clock.today, chosen->id, clock.now);
}

StoreResult<void> refresh_task_win(sql::Transaction& /*tx*/, Store& store, const LocalNow& clock,
                                   const std::string& task_id) {
  KESTRO_ASSIGN_OR_RETURN(std::optional<Win> win, task_win_of(store, clock.today));
  if (!win || win->state != "open" || win->task_id != task_id) return {};
  return choose_task_win(store, clock);
}

StoreResult<void> mark_task_win_done(sql::Transaction& tx, std::string_view date,
                                     std::string_view task_id, EpochMs now) {
  return sql::run(tx.db(),
                  "UPDATE daily_action SET state = 'done', completed_at = ?3, updated_at = ?3, "
                  "version = version + 1 WHERE plan_date = ?1 AND slot = 'task' AND task_id = ?2 "
                  "AND state <> 'done'",
                  date, task_id, now);
}

StoreResult<void> mark_task_win_open(sql::Transaction& tx, std::string_view date,
                                     std::string_view task_id, EpochMs now) {
  return sql::run(tx.db(),
                  "UPDATE daily_action SET state = 'open', completed_at = NULL, updated_at = ?3, "
                  "version = version + 1 WHERE plan_date = ?1 AND slot = 'task' AND task_id = ?2",
                  date, task_id, now);
}

StoreResult<void> set_win_aside(sql::Transaction& tx, std::string_view date, std::string_view slot,
                                EpochMs now) {
  return sql::run(tx.db(),
                  "UPDATE daily_action SET state = 'skipped', updated_at = ?2, "
                  "version = version + 1 WHERE id = ?1 AND state = 'open'",
                  win_id(date, slot), now);
}

StoreResult<void> update_plan_completion(sql::Transaction& tx, std::string_view date, EpochMs now) {
  sql::Connection& db = tx.db();
  KESTRO_ASSIGN_OR_RETURN(std::vector<Win> wins, read_wins(db, date));
  KESTRO_ASSIGN_OR_RETURN(bool easy_day, query_exists(db, kEasyDayExists, date));
  const bool complete = day_progress(wins, easy_day).complete;
  KESTRO_ASSIGN_OR_RETURN(auto update,
                          db.prepare("UPDATE daily_plan SET completed_at = ?2, updated_at = ?3, "
                                     "version = version + 1 WHERE plan_date = ?1"));
  return update.bind(1, date)
      .bind(2, complete ? std::optional<EpochMs>(now) : std::nullopt)
      .bind(3, now)
      .run();
}

StoreResult<void> rebuild_plan_if_untouched(Store& store, const LocalNow& clock) {
  return sql::in_write_transaction(store.db(), [&](sql::Transaction& tx) -> StoreResult<void> {
    KESTRO_TRY(ensure_plan(tx, store, clock));
    KESTRO_ASSIGN_OR_RETURN(std::vector<Win> wins, load_wins(store, clock.today));
    const bool untouched =
        std::all_of(wins.begin(), wins.end(), [](const Win& win) { return win.state == "open"; });
    if (!untouched) return {};
    KESTRO_ASSIGN_OR_RETURN(bool easy_day, query_exists(store.db(), kEasyDayExists, clock.today));
    if (easy_day) return {};
    for (const char* sql : {"DELETE FROM daily_action WHERE plan_date = ?1",
                            "DELETE FROM daily_plan WHERE plan_date = ?1"}) {
      KESTRO_ASSIGN_OR_RETURN(auto stmt, tx.db().prepare(sql));
      KESTRO_TRY(stmt.bind(1, clock.today).run());
    }
    return ensure_plan(tx, store, clock);
  });
}

}  // namespace kestro
