// The day plan: three wins a day (a task, a health action or movement session, a good deed),
// created once per date and changed only through the operations below, the task operations
// (task_actions.h), responses (respond.h) and the easy day. This header declares the win
// operations and brings the plan's parts with it, for callers that use the whole plan:
//   task_rank.h  how open tasks rank (base score, task order, the best task);
//   rotation.h   which catalogue id a day gets and which one replaces it;
//   plan_rows.h  creating, reading and keeping the plan's rows in step;
//   win.h        a win, and how far a day's wins are done.
// Store operations run under the caller's store lock and open their own write transaction
// (never nested) unless they take one; a failure changes nothing.
//
// Win states: open -> done (complete_win, completing its task, a "complete" response);
// done -> open (reopen_win, reopening its task); open -> skipped and back (the easy day, a
// "dismiss" response); replace_win always leaves the win open. After every completion or
// reopening the plan's completed_at is recomputed in the same transaction.
#pragma once

#include <string>

#include "core/clock/clock.h"
#include "core/engine/plan_rows.h"
#include "core/engine/rotation.h"
#include "core/engine/task_rank.h"
#include "core/engine/win.h"
#include "core/store/sqlite.h"
#include "core/store/store.h"

namespace kestro {

// Marks today's win in `slot` done; a task win completes its task (complete_task), a
// movement win records its session. Already done: success, nothing written. NotFound for a
// missing win or a task win without a task; Invalid "this win has nothing to complete" for
// an empty task win.
StoreResult<void> complete_win(Store& store, const LocalNow& clock, const std::string& slot);
StoreResult<void> complete_win(sql::Transaction& tx, Store& store, const LocalNow& clock,
                               const std::string& slot);
// Opens today's win in `slot` whatever its state; a task win reopens its task (reopen_task);
// any other win loses its session, its newest completion event and its active dismissals.
// NotFound for a missing win or a task win without a task.
StoreResult<void> reopen_win(Store& store, const LocalNow& clock, const std::string& slot);
// Gives a health or good win the next catalogue id (next_replacement) and opens it. Invalid
// "this win cannot be replaced" for task, empty and movement wins; NotFound for a missing
// win, a win without a key, or a list with no other id.
StoreResult<void> replace_win(Store& store, const LocalNow& clock, const std::string& slot);

}  // namespace kestro
