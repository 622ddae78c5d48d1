// The rows of task_repeat: which task repeats by which rule, and which completed occurrence
// it continues. The series itself (successors, catch-up) is the engine's (repeat_series.h).
// Operations run under the caller's store lock; those taking a Transaction& run inside the
// caller's write transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/clock/clock.h"
#include "core/store/repeat_rule.h"
#include "core/store/sqlite.h"
#include "core/store/store.h"

namespace kestro {

// One live row of task_repeat.
struct TaskRepeat {
  std::string task_id;
  RepeatRule rule;
  std::int64_t month_day = 1;
  std::optional<std::string> continues_task_id;
};

// The rule of a task whose row is not tombstoned; none for a task that does not repeat, or
// whose stored rule this program does not know.
StoreResult<std::optional<TaskRepeat>> find_task_repeat(Store& store, const std::string& task_id);

// Writes a new row for `repeat` (created and updated now, version 1).
StoreResult<void> insert_task_repeat(sql::Transaction& tx, Store& store, EpochMs now,
                                     const TaskRepeat& repeat);

// After a task was edited to repeat by `rule` (none: not at all) with the due date `due`, which
// was `previous_due` before the edit: inserts, changes or removes its row. A monthly series
// keeps its day while the edit leaves the due date as it was (an occurrence the easy day moved
// off the day), or while the due date still falls on it (the 28th of February in a series of
// the 31st); any other due date, or a new rule, starts the series afresh from the due date
// (undated: from today). A row that already says the same is left alone. Invalid "repeat
// interval out of range" is checked by the caller.
StoreResult<void> set_task_repeat(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                  const std::string& task_id, const std::optional<RepeatRule>& rule,
                                  const std::optional<std::string>& due,
                                  const std::optional<std::string>& previous_due);

// Deleting a task stops its series: its row gets the task's tombstone instant. Nothing to do
// for a task that does not repeat.
StoreResult<void> stop_task_repeat(sql::Transaction& tx, const std::string& task_id,
                                   EpochMs deleted_at);
// Restoring the task brings the rule back: the row tombstoned together with the task (at
// `task_deleted_at`) is live again; a rule that an edit had removed before stays removed.
StoreResult<void> resume_task_repeat(sql::Transaction& tx, const std::string& task_id,
                                     EpochMs task_deleted_at, EpochMs now);

}  // namespace kestro
