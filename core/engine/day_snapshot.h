// The day snapshot: what the recommender, the easy day and the Today view read of the store
// for one clock reading (RecommendationContext), and the helpers they share over it: the
// suppressed keys, the quiet hours and the minutes left before them, today's wins by slot,
// and where these change with the clock alone. snapshot_read.h fills a snapshot from the
// store; tests build one by hand. Plain values owned by the caller; the helpers are pure and
// callable from any thread, and views they return point into the snapshot, which must outlive
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/clock/clock.h"
#include "core/engine/win.h"
#include "core/store/preferences.h"
#include "core/store/tasks.h"

namespace kestro {

// A task counts as quick below this estimate.
inline constexpr std::int64_t kQuickEstimateBelow = 16;

// One answer to a suggestion that is not a completion.
struct RecentResponse {
  std::string rec_key;
  std::string kind;
  std::string event_type;  // "dismiss", "postpone" or "replace"
  EpochMs at_ms = 0;
  std::optional<EpochMs> until_ms;

  bool operator==(const RecentResponse&) const = default;
};

// What the rules need to know of the open tasks that a narrowed load leaves out of the list
// (open_task_read.h). None of them is suppressed, due within two weeks, or today's main task.
struct UnlistedTasks {
  std::int64_t count = 0;
  std::int64_t quick_count = 0;  // with an estimate below kQuickEstimateBelow
  std::optional<std::int64_t> smallest_estimate;
  std::optional<EpochMs> oldest_creation;
  std::optional<EpochMs> next_age_step;  // the next instant an undated one's score steps up

  bool operator==(const UnlistedTasks&) const = default;
};

// The snapshot. Preferences not read stand at their defaults.
struct RecommendationContext {
  std::optional<std::int64_t> available;  // minutes the user says they have
  std::optional<EpochMs> last_break;      // newest completed break, any age
  std::string today;                      // "YYYY-MM-DD"
  std::vector<std::string> disabled_kinds;
  // Every open task, suppressed ones included; after a narrowed load only those the rules may
  // look at one by one, and `unlisted` sums up the rest.
  std::vector<OpenTask> tasks;
  UnlistedTasks unlisted;
  std::vector<Win> wins;  // today's wins in slot order
  // Movement inputs: live session dates since today minus 14 days, and the two preferences.
  std::vector<std::string> session_dates;
  std::int64_t weekly_goal = kDefaultWeeklyGoal;
  std::int64_t week_starts_on = kDefaultWeekStartsOn;
  std::vector<EpochMs> recent_completions;       // "complete", kind not "break", last 3 hours
  std::vector<EpochMs> recent_task_completions;  // "complete", kind "task", last 3 hours
  std::vector<RecentResponse> recent_responses;  // not "complete", last 7 days
  std::int64_t minute_of_day = 0;
  EpochMs now = 0;
  std::int64_t quiet_start = kDefaultQuietStartMinute;
  std::int64_t quiet_end = kDefaultQuietEndMinute;
  bool easy_day_active = false;
};

// The keys that the context's responses suppress now: a response carrying an until_ms later
// than now suppresses its key, whatever its event type. Built once per computation so that a
// pile of thousands of tasks costs one hash lookup per task. Views into `ctx`, which must
// outlive it.
class Suppressions {
 public:
  explicit Suppressions(const RecommendationContext& ctx);
  bool key(std::string_view key) const { return keys_.contains(key); }
  // suppressed("task:" + id) without building the key.
  bool task(std::string_view task_id) const { return task_ids_.contains(task_id); }

 private:
  std::unordered_set<std::string_view> keys_;
  std::unordered_set<std::string_view> task_ids_;
};
// Notes where the suppressions change: each one running out.
void note_suppression_changes(const RecommendationContext& ctx, TimeHorizon& horizon);

// a + b, held at the limits of int64: sums of estimates written by another client must not
// overflow.
std::int64_t add_saturating(std::int64_t a, std::int64_t b);

// The quiet-hours predicate for the context's minute of day.
bool is_quiet(const RecommendationContext& ctx);
// Minutes until the quiet hours begin; 0 while quiet.
std::int64_t minutes_left(const RecommendationContext& ctx);
// Notes where `minutes_left(ctx) < value` may flip, besides the quiet hours' own edges.
void note_minutes_left_changes(const RecommendationContext& ctx, std::int64_t value,
                               TimeHorizon& horizon);

// The task id of today's open task win, when it holds one.
const std::string* main_task_id(const RecommendationContext& ctx);
// The first of today's wins in `slot`, or null.
const Win* find_slot(const std::vector<Win>& wins, std::string_view slot);

// All open tasks: the listed and the unlisted.
std::int64_t open_task_count(const RecommendationContext& ctx);
// Notes where the base score of a task, listed or not, steps up with its age.
void note_task_age_changes(const RecommendationContext& ctx, TimeHorizon& horizon);

}  // namespace kestro
