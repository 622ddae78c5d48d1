// Task operations that keep today's plan in step.
//
// Every operation that writes more than one row runs in one write transaction together with
// today's plan, the task win, the completion events and the plan's completion, so those rows
// change together or not at all: a failure reported to the caller means nothing was written,
// and a retry cannot add a task twice.
#include "core/engine/task_actions.h"

#include <string_view>

#include "core/engine/plan_rows.h"
#include "core/engine/recommendation_events.h"
#include "core/engine/repeat_series.h"
#include "core/engine/vocabulary.h"
#include "core/store/repeats.h"
#include "core/store/task_rows.h"

namespace kestro {
namespace {

// Completing an open task: the task, its completion event, today's task win and the plan's
// completion. False when no open task with this id exists (nothing written).
StoreResult<bool> complete_open_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                     const std::string& id) {
  KESTRO_ASSIGN_OR_RETURN(bool done, mark_task_done(tx, id, clock.now));
  if (!done) return false;
  KESTRO_TRY(insert_recommendation_event(store, task_key(id), "task", "complete", clock.now,
                                         std::nullopt));
  KESTRO_TRY(mark_task_win_done(tx, clock.today, id, clock.now));
  KESTRO_TRY(update_plan_completion(tx, clock.today, clock.now));
  // Every way of completing a task passes here, so a repeating task always gets its next
  // occurrence in the completion's own transaction.
  KESTRO_TRY(continue_series(tx, store, clock, id));
  return true;
}

StoreResult<bool> live_task_exists(Store& store, const std::string& id) {
  KESTRO_ASSIGN_OR_RETURN(
      auto found,
      sql::read_row(store.db(),
                    "SELECT EXISTS(SELECT 1 FROM task WHERE id = ?1 AND deleted_at IS NULL)",
                    sql::first_int, id));
  return found.value_or(0) != 0;
}

}  // namespace

StoreResult<std::string> add_task(Store& store, const LocalNow& clock, const NewTask& task) {
  KESTRO_ASSIGN_OR_RETURN(std::string title, validate_task(task));
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) -> StoreResult<std::string> {
        std::string id = store.new_id();
        KESTRO_TRY(insert_task_row(
            tx, store, id, TaskFields{title, task.importance, task.due_date, task.estimate_minutes},
            clock.now));
        if (task.repeat) {
          KESTRO_TRY(
              set_task_repeat(tx, store, clock, id, task.repeat, task.due_date, std::nullopt));
        }
        // A plan built now may already choose the new task; an existing empty win takes it.
        KESTRO_TRY(ensure_plan(tx, store, clock));
        KESTRO_TRY(fill_task_win(tx, store, clock));
        return id;
      });
}

StoreResult<void> edit_task(Store& store, const LocalNow& clock, const std::string& id,
                            const NewTask& task) {
  return sql::in_write_transaction(store.db(), [&](sql::Transaction& tx) -> StoreResult<void> {
    KESTRO_TRY(update_task(tx, store, clock, id, task));
    return continue_series(tx, store, clock, id);
  });
}

StoreResult<void> complete_task(Store& store, const LocalNow& clock, const std::string& id) {
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return complete_task(tx, store, clock, id); });
}

StoreResult<void> complete_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                const std::string& id) {
  KESTRO_TRY(ensure_plan(tx, store, clock));
  KESTRO_ASSIGN_OR_RETURN(bool changed, complete_open_task(tx, store, clock, id));
  if (changed) return {};
  // Nothing changed: either the task is already done (fine) or there is no such live task.
  KESTRO_ASSIGN_OR_RETURN(bool exists, live_task_exists(store, id));
  if (!exists) return unexpected(StoreError::not_found());
  return {};
}

StoreResult<void> reopen_task(Store& store, const LocalNow& clock, const std::string& id) {
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return reopen_task(tx, store, clock, id); });
}

StoreResult<void> reopen_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                              const std::string& id) {
  KESTRO_TRY(ensure_plan(tx, store, clock));
  KESTRO_ASSIGN_OR_RETURN(bool reopened, mark_task_open(tx, id, clock.now));
  if (!reopened) return {};
  KESTRO_TRY(withdraw_newest_completion(tx, task_key(id)));
  KESTRO_TRY(mark_task_win_open(tx, clock.today, id, clock.now));
  KESTRO_TRY(withdraw_successor(tx, store, clock, id));
  return update_plan_completion(tx, clock.today, clock.now);
}

StoreResult<void> delete_task(Store& store, const LocalNow& clock, const std::string& id) {
  return sql::in_write_transaction(store.db(), [&](sql::Transaction& tx) -> StoreResult<void> {
    KESTRO_ASSIGN_OR_RETURN(bool deleted, tombstone_task(tx, id, clock.now));
    if (!deleted) return unexpected(StoreError::not_found());
    KESTRO_TRY(stop_task_repeat(tx, id, clock.now));
    KESTRO_TRY(ensure_plan(tx, store, clock));
    return refresh_task_win(tx, store, clock, id);
  });
}

StoreResult<void> restore_task(Store& store, const LocalNow& clock, const std::string& id) {
  return sql::in_write_transaction(store.db(), [&](sql::Transaction& tx) -> StoreResult<void> {
    // The rule comes back only if it was tombstoned with the task, not by an earlier edit.
    KESTRO_ASSIGN_OR_RETURN(
        auto deleted_at,
        sql::read_row(tx.db(),
                      "SELECT deleted_at FROM task WHERE id = ?1 AND deleted_at IS NOT NULL",
                      sql::first_int, id));
    KESTRO_ASSIGN_OR_RETURN(bool restored, untombstone_task(tx, id, clock.now));
    if (!restored || !deleted_at) return unexpected(StoreError::not_found());
    KESTRO_TRY(resume_task_repeat(tx, id, *deleted_at, clock.now));
    KESTRO_TRY(ensure_plan(tx, store, clock));
    return fill_task_win(tx, store, clock);
  });
}

}  // namespace kestro
