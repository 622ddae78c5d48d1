// The one writer of the task table: every statement that inserts or changes a task row lives
// here, so each keeps the row's bookkeeping alike. A new row starts at version 1, created and
// updated at the given instant, with the store's device id; every change sets updated_at to
// its instant and raises version by one. Nothing here validates (tasks.h does) or keeps the
// day plan in step (the engine does). Every function runs inside the caller's write
// transaction; those returning bool say whether a row matched (false: nothing written).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock/clock.h"
#include "core/store/sqlite.h"
#include "core/store/store.h"

namespace kestro {

// The columns a user edits, as written.
struct TaskFields {
  std::string title;
  std::int64_t importance = 1;
  std::optional<std::string> due_date;
  std::optional<std::int64_t> estimate_minutes;
};

// Adds an open task `id`.
StoreResult<void> insert_task_row(sql::Transaction& tx, Store& store, std::string_view id,
                                  const TaskFields& fields, EpochMs now);
// Replaces the edited columns of a task that is not deleted, open or done.
StoreResult<bool> update_task_row(sql::Transaction& tx, std::string_view id,
                                  const TaskFields& fields, EpochMs now);

// Open -> done, completed now; only an open task that is not deleted.
StoreResult<bool> mark_task_done(sql::Transaction& tx, std::string_view id, EpochMs now);
// Done -> open, no longer completed; only a done task that is not deleted.
StoreResult<bool> mark_task_open(sql::Transaction& tx, std::string_view id, EpochMs now);
// Tombstones a task that is not deleted yet, at `now`.
StoreResult<bool> tombstone_task(sql::Transaction& tx, std::string_view id, EpochMs now);
// Takes the tombstone off a deleted task.
StoreResult<bool> untombstone_task(sql::Transaction& tx, std::string_view id, EpochMs now);

// Counts one more postponement, whatever the task's state.
StoreResult<void> count_postponement(sql::Transaction& tx, std::string_view id, EpochMs now);
// Gives an open task that is not deleted the due date `to_date`.
StoreResult<void> move_due_date(sql::Transaction& tx, std::string_view id, std::string_view to_date,
                                EpochMs now);
// Puts back the due dates that the easy day of `plan_date` moved (its easy_day_move rows),
// on the open tasks that are not deleted and still carry the date it gave them.
StoreResult<void> restore_moved_due_dates(sql::Transaction& tx, std::string_view plan_date,
                                          EpochMs now);

}  // namespace kestro
