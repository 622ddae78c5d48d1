// Responses: the user's answer to a suggestion (complete, postpone, replace, dismiss),
// recorded as a recommendation event that suppresses the suggestion for a while, plus the
// answer's effect on tasks and wins. Runs under the caller's store lock; the events stay on
// this device. Event types and key forms are a contract with the interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/clock/clock.h"
#include "core/store/store.h"

namespace kestro {

// Inserts one recommendation_event row with a new id and the store's device id. Used by
// respond and by the completion of tasks and wins.
StoreResult<void> insert_recommendation_event(Store& store, std::string_view rec_key,
                                              std::string_view kind, std::string_view event_type,
                                              EpochMs at, std::optional<EpochMs> until);

// Inside the caller's transaction: deletes the newest "complete" event of `rec_key`, when
// there is one. Undoing a completion withdraws only that one; earlier events record earlier
// completions.
StoreResult<void> withdraw_newest_completion(sql::Transaction& tx, std::string_view rec_key);

// Records the response `event_type` to the suggestion `key` and applies its effect, in one
// write transaction: any error leaves nothing written. Invalid: "malformed recommendation
// key", "rest needs no response", "this suggestion cannot be completed", "unknown response".
StoreResult<void> respond(Store& store, const LocalNow& clock, const std::string& key,
                          const std::string& event_type);
// The same inside the caller's write transaction.
StoreResult<void> respond(sql::Transaction& tx, Store& store, const LocalNow& clock,
                          const std::string& key, const std::string& event_type);

}  // namespace kestro
