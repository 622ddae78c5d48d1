// Task operations that also keep today's plan in step: adding, editing, completing,
// reopening, deleting and restoring a task. Below the win operations (plan.h), which hand a
// task win's task to these. Run under the caller's store lock; results are plain values owned
// by the caller.
#pragma once

#include <string>

#include "core/clock/clock.h"
#include "core/store/sqlite.h"
#include "core/store/store.h"
#include "core/store/tasks.h"

namespace kestro {

// The operations below that change more than the task row run in one write transaction with
// today's plan: a failure leaves nothing written. The overloads taking a Transaction& run
// inside the caller's write transaction instead.

// Returns the new task's id; makes sure today's plan exists and fills an empty task win.
StoreResult<std::string> add_task(Store& store, const LocalNow& clock, const NewTask& task);
// update_task; a done task given a rule gets its next occurrence at once, as if it had just
// been completed. NotFound for a missing or deleted task.
StoreResult<void> edit_task(Store& store, const LocalNow& clock, const std::string& id,
                            const NewTask& task);
// Already done: success, nothing written. Missing or deleted: NotFound. A repeating task
// gets its next occurrence in the same transaction (repeat_series.h).
StoreResult<void> complete_task(Store& store, const LocalNow& clock, const std::string& id);
StoreResult<void> complete_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                const std::string& id);
// Open, deleted or missing: success, nothing changed. Takes back the next occurrence that
// completing it added while that is still untouched.
StoreResult<void> reopen_task(Store& store, const LocalNow& clock, const std::string& id);
StoreResult<void> reopen_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                              const std::string& id);
// NotFound when missing or already deleted. A repeating task's rule is tombstoned with it,
// which ends the series.
StoreResult<void> delete_task(Store& store, const LocalNow& clock, const std::string& id);
// NotFound when missing or not deleted. Brings back the rule deleted with the task.
StoreResult<void> restore_task(Store& store, const LocalNow& clock, const std::string& id);

}  // namespace kestro
