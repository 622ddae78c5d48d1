// Responses to suggestions.
//
// A response is recorded and applied in one write transaction, together with today's plan:
// the event, the task or win it changes and the plan's completion stand or fall together.
#include "core/engine/respond.h"

#include <algorithm>

#include "core/engine/plan.h"
#include "core/engine/recommendation_events.h"
#include "core/engine/suggestion.h"
#include "core/engine/task_actions.h"
#include "core/store/task_rows.h"

namespace kestro {
namespace {

// "postpone" and "replace" hide a suggestion for two hours; "dismiss" until the next day.
constexpr EpochMs kShortSuppressionMs = 7'200'000;

// Maps the key's kind to its effect: a task is completed by the id after the colon, "move" and
// "health" both complete the health win, and "good" completes the good win. A break changes no
// row; it is only recorded as a complete event with no end, which the snapshot later reads as the
// last break.
StoreResult<void> complete_by_kind(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                   const std::string& key, const std::string& kind,
                                   const std::string& rest) {
  if (kind == "task") return complete_task(tx, store, clock, rest);
  if (kind == "move" || kind == "health") return complete_win(tx, store, clock, "health");
  if (kind == "good") return complete_win(tx, store, clock, "good");
  if (kind == "break") {
    return insert_recommendation_event(store, key, kind, "complete", clock.now, std::nullopt);
  }
  // Reached for a kind whose answers allow completion but that none of the branches above handles.
  return unexpected(StoreError::invalid("this suggestion cannot be completed"));
}

}  // namespace

StoreResult<void> respond(Store& store, const LocalNow& clock, const std::string& key,
                          const std::string& event_type) {
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return respond(tx, store, clock, key, event_type); });
}

StoreResult<void> respond(sql::Transaction& tx, Store& store, const LocalNow& clock,
                          const std::string& key, const std::string& event_type) {
  // The plan is ensured first so that today's plan exists for the effects below. Any later error
  // rolls back the whole transaction, the plan included.
  KESTRO_TRY(ensure_plan(tx, store, clock));
  // Only the first colon splits the key: "task:ab:c" gives kind "task" and rest "ab:c".
  const auto colon = key.find(':');
  if (colon == std::string::npos) {
    return unexpected(StoreError::invalid("malformed recommendation key"));
  }
  const std::string kind = key.substr(0, colon);
  const std::string rest = key.substr(colon + 1);
  // No answer list (nullopt) means the kind is unknown to suggestion_answers. It cannot be
  // completed but may still be postponed, replaced or dismissed. An empty list rejects every
  // response.
  const auto answers = suggestion_answers(kind);
  if (answers && answers->empty()) {
    return unexpected(StoreError::invalid("rest needs no response"));
  }

  if (event_type == "complete") {
    if (!answers || std::ranges::find(*answers, "complete") == answers->end()) {
      return unexpected(StoreError::invalid("this suggestion cannot be completed"));
    }
    return complete_by_kind(tx, store, clock, key, kind, rest);
  }

  std::optional<EpochMs> until;
  if (event_type == "postpone" || event_type == "replace") {
    // At now = 1,000,000 ms the key stays hidden until 8,200,000 ms.
    until = clock.now + kShortSuppressionMs;
  } else if (event_type == "dismiss") {
    until = clock.next_day_start;
  } else {
    return unexpected(StoreError::invalid("unknown response"));
  }
  KESTRO_TRY(insert_recommendation_event(store, key, kind, event_type, clock.now, until));

  // A postponed task also has its postponement counted. Replace only records the event. A
  // dismissed task lets the task win be refreshed away from it, and a dismissed health or good
  // suggestion sets that win aside for today.
  if (kind == "task" && event_type == "postpone") return count_postponement(tx, rest, clock.now);
  if (event_type != "dismiss") return {};
  if (kind == "task") return refresh_task_win(tx, store, clock, rest);
  if (kind == "move" || kind == "health")
    return set_win_aside(tx, clock.today, "health", clock.now);
  if (kind == "good") return set_win_aside(tx, clock.today, "good", clock.now);
  return {};
}

}  // namespace kestro
