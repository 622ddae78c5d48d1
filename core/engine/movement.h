// Movement: activity sessions recorded by completing a movement win, and the weekly movement
// summary computed from them. The summary's JSON member names and order are a contract with
// the interface. The summary is pure and callable from any thread; the session reads and
// writes run under the store lock, the writes inside the caller's transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock/clock.h"
#include "core/store/store.h"
#include "core/util/json.h"

namespace kestro {

struct Win;

struct MovementSummary {
  std::int64_t goal = 0;
  std::int64_t done = 0;
  std::int64_t remaining = 0;
  std::int64_t days_left = 0;
  bool is_movement_day = false;
  bool must = false;

  bool operator==(const MovementSummary&) const = default;
};

OrderedJson to_json(const MovementSummary& summary);

// Pure. `today` must be a valid date (the clock guarantees it; anything else stops the
// process as a programming error). Session dates that do not parse and sessions after today
// are ignored; a goal of 0 or less reads as 0, and any week start is taken modulo 7.
MovementSummary movement_summary(std::string_view today, std::int64_t week_starts_on,
                                 std::int64_t weekly_goal,
                                 const std::vector<std::string>& session_dates);

// Dates of the live sessions on or after `since` (text order is calendar order), in no
// particular order. No sessions is an empty list, not an error.
StoreResult<std::vector<std::string>> session_dates_since(Store& store, std::string_view since);

// Inside the caller's transaction: records a "plan" session of the completed movement win
// `win_id` dated today, with the win's activity and minutes (the default activity and length
// when it has none). A failure leaves the transaction for the caller to roll back.
StoreResult<void> record_session(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                 const std::string& win_id, const Win& win);
// Inside the caller's transaction: tombstones the live sessions the reopened win `win_id`
// had produced. None to remove is success.
StoreResult<void> remove_sessions_of_win(sql::Transaction& tx, const std::string& win_id,
                                         EpochMs now);

}  // namespace kestro
