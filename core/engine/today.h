// The Today view: everything the Today screen and the float show, in one read from the day
// plan, the recommender, the easy day and movement. The result is a plain value owned by the
// caller; get_today runs under the store lock.
//
// For one store and one clock reading the view serialises to the same JSON text every time,
// so callers may compare the text to notice that the day changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/clock/clock.h"
#include "core/engine/easy_day.h"
#include "core/engine/movement.h"
#include "core/engine/recommend.h"
#include "core/engine/win.h"
#include "core/store/store.h"
#include "core/util/json.h"

namespace kestro {

// A win as the interface shows it, with its task's title for a task win.
struct WinView {
  Win win;
  std::optional<std::string> title;
};

struct EasyDayState {
  bool active = false;
  std::optional<EasyOffer> offer;  // none while active
  bool available = false;          // false while active
  std::int64_t moved_count = 0;
};

// JSON member names and their order (of the view and of every nested record) are a contract
// with the interface.
struct TodayView {
  std::string date;
  std::string greeting_key;
  std::string time_of_day;
  NextAction next;
  std::vector<WinView> wins;  // slot order
  std::int64_t wins_done = 0;
  std::int64_t wins_total = 3;
  bool day_complete = false;
  MovementSummary movement;
  std::int64_t open_task_count = 0;
  EasyDayState easy_day;
};

OrderedJson to_json(const WinView& win);
OrderedJson to_json(const EasyDayState& easy_day);
OrderedJson to_json(const TodayView& view);

// Makes sure today's plan exists and builds the view for `clock`, with the minutes the user
// says they have (none: no limit). Returns the first store error; no partial view. Writes
// nothing except through ensure_plan.
StoreResult<TodayView> get_today(Store& store, const LocalNow& clock,
                                 std::optional<std::int64_t> available);

// A view and the readings of the clock for which it stays the same while the store is left
// alone, so that a watcher rebuilds it only when the store changed or the horizon passed.
struct TimedTodayView {
  TodayView view;
  TimeHorizon horizon;
};

// get_today for `clock` with no available minutes, with its horizon.
StoreResult<TimedTodayView> get_timed_today(Store& store, const LocalNow& clock);

// Notes where the view built over `ctx` may change for a later reading of the same store:
// the greeting and the time of day, the next action, the easy day. The wins, their titles,
// the movement week and the easy day's moves change with the store or the date only.
void note_today_changes(const RecommendationContext& ctx, TimeHorizon& horizon);

}  // namespace kestro
