// Reading the open tasks into a day snapshot: every one, or, on a large store, only those a
// rule can look at one by one, with the rest summed up (the design note is in the source
// file). Runs under the caller's store lock, inside the caller's read transaction.
#pragma once

#include "core/engine/day_snapshot.h"
#include "core/store/store.h"

namespace kestro {

// How the open tasks are read: every one, or only those that can reach a rule one by one (due
// within two weeks or with a date that does not parse, today's main task, the suppressed ones,
// and the best few of the rest by score and task order), with the rest summed up in
// ctx.unlisted. Automatic: narrowed past a few hundred open tasks, where it starts to pay.
// Either reading gives every rule the same answer.
enum class TaskReading { kAutomatic, kAll, kNarrowed };

// Fills ctx.tasks and ctx.unlisted from the store, as `reading` says; ctx's clock, wins and
// answers must be loaded already. Invalid "today is not a date" when ctx.today does not
// parse; otherwise only the reads' Database errors.
StoreResult<void> load_open_tasks(Store& store, RecommendationContext& ctx, TaskReading reading);

}  // namespace kestro
