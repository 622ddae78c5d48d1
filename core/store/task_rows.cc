/*
 * Each function runs one task-row statement on the caller's transaction, and none begins or
 * commits one, so a caller can combine several atomically. The bool-returning ones learn whether a
 * row matched from the connection's change count, read right after their statement.
 */
#include "core/store/task_rows.h"

namespace kestro {
namespace {

// Runs a change and says whether it matched a row.
template <class... Values>
StoreResult<bool> change(sql::Transaction& tx, std::string_view statement,
                         const Values&... values) {
  KESTRO_TRY(sql::run(tx.db(), statement, values...));
  // changes() counts the rows touched by the most recent statement, so nothing may run between the
  // statement and this read; a WHERE that matched no row gives 0, hence false.
  return tx.db().changes() != 0;
}

}  // namespace

StoreResult<void> insert_task_row(sql::Transaction& tx, Store& store, std::string_view id,
                                  const TaskFields& fields, EpochMs now) {
  // ?6 is bound once and used twice, so created_at and updated_at start equal; status, version and
  // every other unnamed column take the table's defaults.
  return sql::run(tx.db(),
                  "INSERT INTO task (id, title, importance, due_date, estimate_minutes, "
                  "created_at, updated_at, device_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7)",
                  id, fields.title, fields.importance, fields.due_date, fields.estimate_minutes,
                  now, store.device_id());
}

StoreResult<bool> update_task_row(sql::Transaction& tx, std::string_view id,
                                  const TaskFields& fields, EpochMs now) {
  // No status guard, so a done task can be edited as well; only a tombstoned or unknown id gives
  // false.
  return change(tx,
                "UPDATE task SET title = ?2, importance = ?3, due_date = ?4, "
                "estimate_minutes = ?5, updated_at = ?6, version = version + 1 "
                "WHERE id = ?1 AND deleted_at IS NULL",
                id, fields.title, fields.importance, fields.due_date, fields.estimate_minutes, now);
}

StoreResult<bool> mark_task_done(sql::Transaction& tx, std::string_view id, EpochMs now) {
  // The status guard turns a second call into a no-op returning false instead of moving
  // completed_at forward.
  return change(tx,
                "UPDATE task SET status = 'done', completed_at = ?2, updated_at = ?2, "
                "version = version + 1 WHERE id = ?1 AND status = 'open' AND deleted_at IS NULL",
                id, now);
}

StoreResult<bool> mark_task_open(sql::Transaction& tx, std::string_view id, EpochMs now) {
  return change(tx,
                "UPDATE task SET status = 'open', completed_at = NULL, updated_at = ?2, "
                "version = version + 1 WHERE id = ?1 AND status = 'done' AND deleted_at IS NULL",
                id, now);
}

StoreResult<bool> tombstone_task(sql::Transaction& tx, std::string_view id, EpochMs now) {
  return change(tx,
                "UPDATE task SET deleted_at = ?2, updated_at = ?2, version = version + 1 "
                "WHERE id = ?1 AND deleted_at IS NULL",
                id, now);
}

StoreResult<bool> untombstone_task(sql::Transaction& tx, std::string_view id, EpochMs now) {
  return change(tx,
                "UPDATE task SET deleted_at = NULL, updated_at = ?2, version = version + 1 "
                "WHERE id = ?1 AND deleted_at IS NOT NULL",
                id, now);
}

// Neither status nor tombstone is checked and no match is reported: an unknown id changes nothing,
// silently.
StoreResult<void> count_postponement(sql::Transaction& tx, std::string_view id, EpochMs now) {
  return sql::run(tx.db(),
                  "UPDATE task SET postponed_count = postponed_count + 1, updated_at = ?2, "
                  "version = version + 1 WHERE id = ?1",
                  id, now);
}

StoreResult<void> move_due_date(sql::Transaction& tx, std::string_view id, std::string_view to_date,
                                EpochMs now) {
  return sql::run(tx.db(),
                  "UPDATE task SET due_date = ?2, updated_at = ?3, version = version + 1 "
                  "WHERE id = ?1 AND status = 'open' AND deleted_at IS NULL",
                  id, to_date, now);
}

StoreResult<void> restore_moved_due_dates(sql::Transaction& tx, std::string_view plan_date,
                                          EpochMs now) {
  // EXISTS selects only tasks whose due date still equals the to_date recorded for this plan date;
  // the subquery then writes back that row's from_date. A task moved from day A to day B returns
  // to A, but one the user has since moved to C is left alone.
  return sql::run(tx.db(),
                  "UPDATE task SET "
                  "due_date = (SELECT m.from_date FROM easy_day_move m WHERE m.plan_date = ?1 "
                  "AND m.task_id = task.id), "
                  "updated_at = ?2, version = version + 1 "
                  "WHERE status = 'open' AND deleted_at IS NULL "
                  "AND EXISTS (SELECT 1 FROM easy_day_move m WHERE m.plan_date = ?1 "
                  "AND m.task_id = task.id AND m.to_date = task.due_date)",
                  plan_date, now);
}

}  // namespace kestro
