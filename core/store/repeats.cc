// The rows of task_repeat.
//
// A row is tombstoned, never deleted, when its task stops repeating: by an edit to "never" or
// with the task's deletion. It then still records which occurrence its task continues, which
// keeps the completion it was made for from being continued twice. The one exception is the
// successor that a reopen takes back (repeat_series.cc): it was never the user's, and its row
// goes.
#include "core/store/repeats.h"

namespace kestro {
namespace {

// A row as stored, tombstoned or not.
struct StoredRepeat {
  std::optional<RepeatKind> kind;  // none: a rule text this program does not know
  std::optional<std::int64_t> interval;
  std::optional<std::int64_t> month_day;
  std::optional<std::string> continues_task_id;
  bool deleted = false;
};

StoredRepeat read_stored(const sql::Statement& row) {
  StoredRepeat stored;
  stored.kind = parse_repeat_kind(row.get_text(0));
  stored.interval = row.get_opt_int(1);
  stored.month_day = row.get_opt_int(2);
  stored.continues_task_id = row.get_opt_text(3);
  stored.deleted = !row.is_null(4);
  return stored;
}

StoreResult<std::optional<StoredRepeat>> read_stored_repeat(sql::Connection& db,
                                                            const std::string& task_id) {
  return sql::read_row(db,
                       "SELECT rule, interval_days, month_day, continues_task_id, deleted_at "
                       "FROM task_repeat WHERE task_id = ?1",
                       read_stored, task_id);
}

// The day a monthly series keeps after an edit: its old day while `due` is unchanged or still
// falls on it.
std::int64_t month_day_after_edit(const std::optional<StoredRepeat>& before, const RepeatRule& rule,
                                  std::optional<DayNumber> due, bool redated, DayNumber today) {
  const std::int64_t fresh = series_month_day(due, today);
  if (!before || before->deleted || before->kind != rule.kind || !before->month_day) return fresh;
  // Edits send the whole task back, so a date the easy day moved comes back with any edit;
  // only a new due date is the user's choice of another day.
  if (!due || !redated) return *before->month_day;
  const CivilDate date = civil_date(*due);
  const auto last = static_cast<std::int64_t>(month_length(date.year, date.month));
  const bool falls_on_it = static_cast<std::int64_t>(date.day) ==
                           std::min(std::max<std::int64_t>(*before->month_day, 1), last);
  return falls_on_it ? *before->month_day : fresh;
}

}  // namespace

StoreResult<std::optional<TaskRepeat>> find_task_repeat(Store& store, const std::string& task_id) {
  KESTRO_ASSIGN_OR_RETURN(auto stored, read_stored_repeat(store.db(), task_id));
  if (!stored || stored->deleted || !stored->kind) return std::optional<TaskRepeat>();
  TaskRepeat repeat;
  repeat.task_id = task_id;
  repeat.rule = RepeatRule{*stored->kind, stored->interval};
  if (repeat.rule.kind != RepeatKind::kEveryDays) repeat.rule.interval.reset();
  repeat.month_day = stored->month_day.value_or(1);
  repeat.continues_task_id = stored->continues_task_id;
  return std::optional<TaskRepeat>(std::move(repeat));
}

StoreResult<void> insert_task_repeat(sql::Transaction& tx, Store& store, EpochMs now,
                                     const TaskRepeat& repeat) {
  return sql::run(tx.db(),
                  "INSERT INTO task_repeat (task_id, rule, interval_days, month_day, "
                  "continues_task_id, created_at, updated_at, device_id) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7)",
                  repeat.task_id, repeat_kind_text(repeat.rule.kind), repeat.rule.interval,
                  repeat.month_day, repeat.continues_task_id, now, store.device_id());
}

StoreResult<void> set_task_repeat(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                  const std::string& task_id, const std::optional<RepeatRule>& rule,
                                  const std::optional<std::string>& due,
                                  const std::optional<std::string>& previous_due) {
  KESTRO_ASSIGN_OR_RETURN(auto before, read_stored_repeat(tx.db(), task_id));
  if (!rule) {
    if (!before || before->deleted) return {};
    return sql::run(tx.db(),
                    "UPDATE task_repeat SET deleted_at = ?2, updated_at = ?2, "
                    "version = version + 1 WHERE task_id = ?1 AND deleted_at IS NULL",
                    task_id, clock.now);
  }
  const auto today = parse_date(clock.today);
  if (!today) return unexpected(StoreError::invalid("today is not a date"));
  const std::optional<DayNumber> due_day = due ? parse_date(*due) : std::nullopt;
  const std::int64_t month_day =
      month_day_after_edit(before, *rule, due_day, due != previous_due, *today);
  if (!before) {
    return insert_task_repeat(tx, store, clock.now,
                              TaskRepeat{task_id, *rule, month_day, std::nullopt});
  }
  const bool same = !before->deleted && before->kind == rule->kind &&
                    before->interval == rule->interval && before->month_day == month_day;
  if (same) return {};
  return sql::run(tx.db(),
                  "UPDATE task_repeat SET rule = ?2, interval_days = ?3, month_day = ?4, "
                  "deleted_at = NULL, updated_at = ?5, version = version + 1 WHERE task_id = ?1",
                  task_id, repeat_kind_text(rule->kind), rule->interval, month_day, clock.now);
}

StoreResult<void> stop_task_repeat(sql::Transaction& tx, const std::string& task_id,
                                   EpochMs deleted_at) {
  return sql::run(tx.db(),
                  "UPDATE task_repeat SET deleted_at = ?2, updated_at = ?2, "
                  "version = version + 1 WHERE task_id = ?1 AND deleted_at IS NULL",
                  task_id, deleted_at);
}

StoreResult<void> resume_task_repeat(sql::Transaction& tx, const std::string& task_id,
                                     EpochMs task_deleted_at, EpochMs now) {
  return sql::run(tx.db(),
                  "UPDATE task_repeat SET deleted_at = NULL, updated_at = ?3, "
                  "version = version + 1 WHERE task_id = ?1 AND deleted_at = ?2",
                  task_id, task_deleted_at, now);
}

}  // namespace kestro
