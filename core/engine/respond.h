// Responses: the user's answer to a suggestion (complete, postpone, replace, dismiss),
// recorded as a recommendation event (recommendation_events.h) that suppresses the suggestion
// for a while, plus the answer's effect on tasks and wins. The top of the plan's operations:
// it calls the win and task operations, never the other way round. Runs under the caller's
// store lock; the events stay on this device. Event types and key forms are a contract with
// the interface.
#pragma once

#include <string>
#include <string_view>

#include "core/clock/clock.h"
#include "core/store/store.h"

namespace kestro {

// Records the response `event_type` to the suggestion `key` and applies its effect, in one
// write transaction: any error leaves nothing written. Invalid: "malformed recommendation
// key", "rest needs no response", "this suggestion cannot be completed", "unknown response".
StoreResult<void> respond(Store& store, const LocalNow& clock, const std::string& key,
                          const std::string& event_type);
// The same inside the caller's write transaction.
StoreResult<void> respond(sql::Transaction& tx, Store& store, const LocalNow& clock,
                          const std::string& key, const std::string& event_type);

}  // namespace kestro
