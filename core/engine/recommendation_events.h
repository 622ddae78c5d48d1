// The rows of recommendation_event that the engine writes: one per answer to a suggestion and
// one per completion of a task or win. They stay on this device. Run inside the caller's
// write transaction, under the store lock.
#pragma once

#include <optional>
#include <string_view>

#include "core/clock/clock.h"
#include "core/store/sqlite.h"
#include "core/store/store.h"

namespace kestro {

// Inserts one recommendation_event row with a new id and the store's device id; `until` is
// the instant the event stops suppressing `rec_key` (none: it never suppresses).
StoreResult<void> insert_recommendation_event(Store& store, std::string_view rec_key,
                                              std::string_view kind, std::string_view event_type,
                                              EpochMs at, std::optional<EpochMs> until);

// Deletes the newest "complete" event of `rec_key`, when there is one. Undoing a completion
// withdraws only that one; earlier events record earlier completions.
StoreResult<void> withdraw_newest_completion(sql::Transaction& tx, std::string_view rec_key);

// Deletes the "dismiss" events of `rec_key` that still suppress it at `now`.
StoreResult<void> withdraw_active_dismissals(sql::Transaction& tx, std::string_view rec_key,
                                             EpochMs now);

}  // namespace kestro
