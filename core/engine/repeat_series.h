// Repeating tasks as a series of ordinary tasks: completing an occurrence adds the next one,
// reopening takes it back while nobody touched it, and a completion made by a client that
// knows nothing of repeats is caught up when this program opens the store.
// Run under the caller's store lock; the operations taking a Transaction& run inside the
// caller's write transaction (begin_write), so two processes never continue one task twice.
//
// Invariants (tests name them):
//   1. A completion is continued at most once: a successor is added only while no task_repeat
//      row names the task in continues_task_id, except a tombstoned row created before the
//      task's completed_at (it answered an earlier completion, undone by a reopen since).
//   2. The successor is an ordinary open task: same title, importance, estimate and rule,
//      version 1, due on next_occurrence() of the completed one's due date, in the rhythm of
//      the date it had before any easy day moved it. A successor after 9999-12-31, the last
//      date parse_date accepts, is not added: the series ends there.
//   3. Reopening removes the successor only while it is open, not deleted and unchanged
//      (task and rule rows still at version 1); its rule row goes with it, so completing
//      again continues the task afresh (1 holds).
#pragma once

#include <cstdint>
#include <string>

#include "core/clock/clock.h"
#include "core/engine/suggestion.h"
#include "core/store/sqlite.h"
#include "core/store/store.h"

namespace kestro {

// After `completed_id` was marked done: adds its successor when it repeats and has none yet
// (invariant 1), and lets an empty task win take it like any new task. Not repeating, already
// continued, or at the end of the calendar: success, nothing written.
StoreResult<void> continue_series(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                  const std::string& completed_id);

// After `reopened_id` was opened again: tombstones its successor when it is still unchanged
// (invariant 3) and gives the task win another task if it held the successor. A changed or
// missing successor: success, nothing written.
StoreResult<void> withdraw_successor(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                     const std::string& reopened_id);

// Adds the successors missing for repeating tasks that were completed without one (by
// another client). Looks without the write lock first, so a store with nothing to catch up is
// not written; each addition runs in one write transaction that looks again. Returns how many
// successors were added.
StoreResult<std::int64_t> catch_up_series(Store& store, const LocalNow& clock);

// Sets `repeats` on the suggestions whose task repeats, for the repeat mark on the card.
StoreResult<void> mark_repeating(Store& store, NextAction& next);

}  // namespace kestro
