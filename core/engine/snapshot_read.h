// Reading a day snapshot (day_snapshot.h) from the store: the preferences, movement session
// dates, today's wins, the open tasks, the last seven days of answers, the last break and the
// easy-day flag. Writes nothing; runs under the store lock like every store operation.
#pragma once

#include <cstdint>
#include <optional>

#include "core/clock/clock.h"
#include "core/engine/day_snapshot.h"
#include "core/engine/open_task_read.h"
#include "core/store/sqlite.h"
#include "core/store/store.h"

namespace kestro {

// Reads the snapshot for `clock` inside one read transaction of its own, so it must not be
// called inside another. The first store error ends the load and is returned; Invalid "today
// is not a date" when the clock's today does not parse. `available` is carried into the
// snapshot as the minutes the user says they have.
StoreResult<RecommendationContext> load_context(Store& store, const LocalNow& clock,
                                                std::optional<std::int64_t> available,
                                                TaskReading reading = TaskReading::kAutomatic);
// The same, inside the caller's transaction, for a caller that reads more from the same
// snapshot.
StoreResult<RecommendationContext> load_context(sql::Transaction& snapshot, Store& store,
                                                const LocalNow& clock,
                                                std::optional<std::int64_t> available,
                                                TaskReading reading = TaskReading::kAutomatic);

// Notes where load_context for a later reading would hold fewer answers: each one leaving the
// window that the load reads.
void note_context_changes(const RecommendationContext& ctx, TimeHorizon& horizon);

}  // namespace kestro
