// The easy day ("make today easier"): keeps an anchor task, moves the other tasks due by today
// onto lighter days, shortens movement, sets the good deed aside; undone the same day.
// Pure parts work on a day snapshot (day_snapshot.h); results are plain values owned by the
// caller; the store operations run under the store lock. Independent of the recommender: both
// read the same snapshot.
//
// The anchor stays with the important tasks and those the user keeps; moves go to the next
// two weeks without overfilling a day.
//
// States per date: not applied -> applied (apply_easy_day writes the easy_day row and one
// easy_day_move row per moved task) -> not applied (undo_easy_day deletes both).
// Invariants: (1) at most one easy_day row per date, so applying twice changes nothing the
// second time; (2) the two tables hold only what the change replaced, never the change itself:
// the moved due dates live on the task rows; (3) undo restores a value only where it is still
// the one the easy day wrote, so whatever the user changed since is kept; (4) a move is one
// occurrence's, never its series': a repeating task continues from the date it had before
// the moves that still stand (easy_day_move rows are kept past their day for this).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock/clock.h"
#include "core/engine/day_snapshot.h"
#include "core/engine/plan_rows.h"
#include "core/store/store.h"
#include "core/util/json.h"

namespace kestro {

struct EasyMove {
  std::string task_id;
  std::string from_date;  // "YYYY-MM-DD"
  std::string to_date;

  bool operator==(const EasyMove&) const = default;
};

struct EasyPlan {
  bool shorten_movement = false;
  std::int64_t new_minutes = 10;
  std::vector<std::string> keep;  // anchor first, then the pile's kept tasks in pile order
  std::vector<EasyMove> moves;    // in pile order
  std::optional<std::string> anchor;
  bool set_aside_good = false;
  bool available = false;  // the plan would change anything
};

// The offer on the Today screen. JSON: `key`, `reasonKey`, `params` (a contract with the
// interface, which answers "not today" by passing `key` to respond).
struct EasyOffer {
  std::string key;         // the recommendation key, "easy:" + today
  std::string reason_key;  // "next.easy.offer.overloaded" or "next.easy.offer.pile"
  OrderedJson params = OrderedJson::object();

  bool operator==(const EasyOffer&) const = default;
};

OrderedJson to_json(const EasyOffer& offer);

// The proposal for the context's day (loaded without available minutes), keeping the tasks
// whose ids are in `keep` besides the anchor and the important ones. Pure; ids in `keep` that
// match no task due by today have no effect.
EasyPlan compute_easy_plan(const RecommendationContext& ctx, const std::vector<std::string>& keep);

// compute_easy_plan(ctx, {}).available, without ordering the pile or placing the moves: the
// Today view asks this on every refresh.
bool easy_plan_available(const RecommendationContext& ctx);

// Whether to offer an easy day now: none while one is active, in the quiet hours, after "not
// today" to "easy:" + today, or when fewer than two unsuppressed tasks are due by today.
std::optional<EasyOffer> easy_offer(const RecommendationContext& ctx);

// Notes where easy_offer and easy_plan_available may answer differently for a later reading
// of the same store: the quiet hours, the time left before them against the minutes due,
// suppressions running out, task ages reaching a step (they choose the anchor).
void note_easy_day_changes(const RecommendationContext& ctx, TimeHorizon& horizon);

// The proposal as the interface shows it: `keep`, `moves`, `movement`, `setAsideGood`, in this
// order (a contract with the interface). Tasks missing from `ctx` are left out of the lists.
OrderedJson easy_plan_json(const EasyPlan& plan, const RecommendationContext& ctx);

// Makes sure today's plan exists, then returns the proposal's JSON for `keep`. Writes nothing
// else.
StoreResult<OrderedJson> get_easy_plan(Store& store, const LocalNow& clock,
                                       const std::vector<std::string>& keep);

// Whether an easy day is applied to `date`: easy_day_active (plan_rows.h), since the plan
// counts its wins by it.
// How many tasks the easy day of `date` moved.
StoreResult<std::int64_t> easy_day_moved_count(Store& store, std::string_view date);

// The due date task `task_id` had before easy days moved it to `due_date`, through every
// earlier easy day that moved it onto the date the next one moved it from. None when no easy
// day gave it `due_date`: then the date is the user's own (invariant 4).
StoreResult<std::optional<std::string>> due_date_before_easy_days(Store& store,
                                                                  const std::string& task_id,
                                                                  const std::string& due_date);

// Applies today's easy day in one write transaction, which also looks for an applied one.
// Already applied (by this process or another): success, nothing written. Any error rolls
// everything back and is returned.
StoreResult<void> apply_easy_day(Store& store, const LocalNow& clock,
                                 const std::vector<std::string>& keep);
StoreResult<void> apply_easy_day(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                 const std::vector<std::string>& keep);
// Puts today back in one write transaction, keeping what the user changed since. Not
// applied: success, nothing written. Any error rolls everything back and is returned.
StoreResult<void> undo_easy_day(Store& store, const LocalNow& clock);
StoreResult<void> undo_easy_day(sql::Transaction& tx, Store& store, const LocalNow& clock);

}  // namespace kestro
