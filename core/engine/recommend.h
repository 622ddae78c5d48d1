// The next-action recommender: which one thing the user should do now, with up to two
// alternatives. `next_action` is pure over a day snapshot (day_snapshot.h, read by
// snapshot_read.h), so one snapshot always gives the same answer; it returns a plain value
// owned by the caller. This header brings the snapshot, its read, the suggestion types and
// the task score with it, for callers that use the whole recommender.
#pragma once

#include "core/clock/clock.h"
#include "core/engine/day_snapshot.h"
#include "core/engine/snapshot_read.h"
#include "core/engine/suggestion.h"
#include "core/engine/task_score.h"

namespace kestro {

// The suggestion for now, and up to two alternatives. Pure; never fails on stored data (a
// malformed due date counts as none). Requires ctx.today to parse, which the clock guarantees.
NextAction next_action(const RecommendationContext& ctx);

// Notes in `horizon`, made from ctx's reading, where next_action may answer differently for a
// later reading of the same store (the context loaded again): the quiet hours and the parts of
// the day, the time left before the quiet hours against what it is compared with, suppressions
// running out, answers and completions leaving the windows that the load and the rules look
// at, task ages reaching a step.
void note_next_action_changes(const RecommendationContext& ctx, TimeHorizon& horizon);

}  // namespace kestro
