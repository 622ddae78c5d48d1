// Repeating tasks as a series of ordinary tasks (design note in the header).
#include "core/engine/repeat_series.h"

#include <vector>

#include "core/engine/easy_day.h"
#include "core/engine/plan_rows.h"
#include "core/store/repeats.h"
#include "core/store/task_rows.h"

namespace kestro {
namespace {

// A completed occurrence that repeats, as the next one copies it.
struct CompletedOccurrence {
  std::string title;
  std::int64_t importance = 1;
  std::optional<std::string> due_date;
  std::optional<std::int64_t> estimate_minutes;
  std::string rule;
  std::optional<std::int64_t> interval;
  std::optional<std::int64_t> month_day;
};

CompletedOccurrence read_occurrence(const sql::Statement& row) {
  CompletedOccurrence done;
  done.title = row.get_text(0);
  done.importance = row.get_int(1);
  done.due_date = row.get_opt_text(2);
  done.estimate_minutes = row.get_opt_int(3);
  done.rule = row.get_text(4);
  done.interval = row.get_opt_int(5);
  done.month_day = row.get_opt_int(6);
  return done;
}

// Whether successor row `s` continues the current completion of task `t` (invariant 1). A
// deleted successor still answers the completion it was made for, so that no start of the
// program brings back what the user deleted; a completion after a reopen is a new one. Both
// queries below use it word for word.
#define KESTRO_CONTINUES_COMPLETION \
  "(s.deleted_at IS NULL OR t.completed_at IS NULL OR s.created_at >= t.completed_at)"

StoreResult<bool> already_continued(Store& store, const std::string& task_id) {
  KESTRO_ASSIGN_OR_RETURN(
      auto found, sql::read_row(store.db(),
                                "SELECT EXISTS(SELECT 1 FROM task_repeat s JOIN task t "
                                "ON t.id = s.continues_task_id WHERE s.continues_task_id = ?1 "
                                "AND " KESTRO_CONTINUES_COMPLETION ")",
                                sql::first_int, task_id));
  return found.value_or(0) != 0;
}

// The date whose rhythm the series keeps: the due date, or the one it had before easy days
// moved this occurrence (invariant 2). Undated: today.
StoreResult<DayNumber> series_phase(Store& store, const std::string& task_id,
                                    const std::optional<std::string>& due_date,
                                    std::optional<DayNumber> due, DayNumber today) {
  if (!due) return today;
  KESTRO_ASSIGN_OR_RETURN(auto before, due_date_before_easy_days(store, task_id, *due_date));
  const std::optional<DayNumber> unmoved = before ? parse_date(*before) : std::nullopt;
  return unmoved.value_or(*due);
}

// continue_series, telling whether it added a successor.
StoreResult<bool> add_successor(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                const std::string& completed_id) {
  KESTRO_ASSIGN_OR_RETURN(
      auto completed,
      sql::read_row(tx.db(),
                    "SELECT t.title, t.importance, t.due_date, t.estimate_minutes, r.rule, "
                    "r.interval_days, r.month_day FROM task t "
                    "JOIN task_repeat r ON r.task_id = t.id "
                    "WHERE t.id = ?1 AND t.status = 'done' AND t.deleted_at IS NULL "
                    "AND r.deleted_at IS NULL",
                    read_occurrence, completed_id));
  if (!completed) return false;
  KESTRO_ASSIGN_OR_RETURN(bool continued, already_continued(store, completed_id));
  if (continued) return false;

  // A rule that another client stored in a form this program does not know is left alone
  // rather than guessed at.
  const auto kind = parse_repeat_kind(completed->rule);
  if (!kind) return false;
  RepeatRule rule{*kind, *kind == RepeatKind::kEveryDays ? completed->interval : std::nullopt};
  if (repeat_rule_problem(rule)) return false;

  const auto today = parse_date(clock.today);
  if (!today) return unexpected(StoreError::invalid("today is not a date"));
  // A malformed due date (another client's) counts as none, as everywhere else.
  const std::optional<DayNumber> due =
      completed->due_date ? parse_date(*completed->due_date) : std::nullopt;
  KESTRO_ASSIGN_OR_RETURN(DayNumber phase,
                          series_phase(store, completed_id, completed->due_date, due, *today));
  const std::int64_t month_day = completed->month_day.value_or(series_month_day(phase, *today));
  std::string next_due = format_date(next_occurrence(rule, month_day, phase, due, *today));
  // Past 9999-12-31 the series ends: a date that parse_date refuses could not be read back.
  if (!parse_date(next_due)) return false;

  const std::string id = store.new_id();
  KESTRO_TRY(insert_task_row(tx, store, id,
                             TaskFields{completed->title, completed->importance,
                                        std::move(next_due), completed->estimate_minutes},
                             clock.now));
  KESTRO_TRY(insert_task_repeat(tx, store, clock.now,
                                TaskRepeat{id, rule, month_day, std::optional(completed_id)}));
  KESTRO_TRY(fill_task_win(tx, store, clock));
  return true;
}

}  // namespace

StoreResult<void> continue_series(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                  const std::string& completed_id) {
  KESTRO_TRY(add_successor(tx, store, clock, completed_id));
  return {};
}

StoreResult<void> withdraw_successor(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                     const std::string& reopened_id) {
  KESTRO_ASSIGN_OR_RETURN(
      auto successor,
      sql::read_row(tx.db(),
                    "SELECT r.task_id FROM task_repeat r JOIN task t ON t.id = r.task_id "
                    "WHERE r.continues_task_id = ?1 AND r.deleted_at IS NULL AND r.version = 1 "
                    "AND t.status = 'open' AND t.deleted_at IS NULL AND t.version = 1",
                    sql::first_text, reopened_id));
  if (!successor) return {};
  // The task keeps the schema's tombstone like every deleted task; its rule row goes, so
  // that the reopened task is no longer continued.
  KESTRO_TRY(tombstone_task(tx, *successor, clock.now));
  KESTRO_TRY(sql::run(tx.db(), "DELETE FROM task_repeat WHERE task_id = ?1", *successor));
  return refresh_task_win(tx, store, clock, *successor);
}

StoreResult<std::int64_t> catch_up_series(Store& store, const LocalNow& clock) {
  // Every process start runs this. The few repeating tasks lead (CROSS JOIN keeps that
  // order); led by the done tasks instead, SQLite walked the whole history each time.
  KESTRO_ASSIGN_OR_RETURN(
      std::vector<std::string> pending,
      sql::read_rows(store.db(),
                     "SELECT r.task_id FROM task_repeat r CROSS JOIN task t ON t.id = r.task_id "
                     "WHERE r.deleted_at IS NULL AND t.status = 'done' AND t.deleted_at IS NULL "
                     "AND NOT EXISTS (SELECT 1 FROM task_repeat s "
                     "WHERE s.continues_task_id = r.task_id AND " KESTRO_CONTINUES_COMPLETION ") "
                     "ORDER BY t.completed_at, r.task_id",
                     sql::first_text));
  std::int64_t added = 0;
  for (const std::string& id : pending) {
    KESTRO_ASSIGN_OR_RETURN(bool made,
                            sql::in_write_transaction(store.db(), [&](sql::Transaction& tx) {
                              return add_successor(tx, store, clock, id);
                            }));
    if (made) ++added;
  }
  return added;
}

#undef KESTRO_CONTINUES_COMPLETION

StoreResult<void> mark_repeating(Store& store, NextAction& next) {
  auto mark = [&](Suggestion& suggestion) -> StoreResult<void> {
    if (!suggestion.task_id) return {};
    KESTRO_ASSIGN_OR_RETURN(auto found, sql::read_row(store.db(),
                                                      "SELECT EXISTS(SELECT 1 FROM task_repeat "
                                                      "WHERE task_id = ?1 AND deleted_at IS NULL)",
                                                      sql::first_int, *suggestion.task_id));
    suggestion.repeats = found.value_or(0) != 0;
    return {};
  };
  KESTRO_TRY(mark(next.primary));
  for (Suggestion& alternative : next.alternatives) KESTRO_TRY(mark(alternative));
  return {};
}

}  // namespace kestro
