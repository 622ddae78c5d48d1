// The next-action recommender: which one thing the user should do now, with up to two
// alternatives. `load_context` gathers a snapshot of the store; `next_action` is pure over
// that snapshot, so one snapshot always gives the same answer. Both return plain values owned
// by the caller; `load_context` runs under the store lock like every store operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/clock/clock.h"
#include "core/engine/plan.h"
#include "core/store/store.h"
#include "core/store/tasks.h"
#include "core/util/json.h"

namespace kestro {

// One answer to a suggestion that is not a completion, as the recommender reads it.
struct RecentResponse {
  std::string rec_key;
  std::string kind;
  std::string event_type;  // "dismiss", "postpone" or "replace"
  EpochMs at_ms = 0;
  std::optional<EpochMs> until_ms;

  bool operator==(const RecentResponse&) const = default;
};

// What the rules need to know of the open tasks that a narrowed load leaves out of the list
// (see load_context). None of them is suppressed, due within two weeks, or today's main task.
struct UnlistedTasks {
  std::int64_t count = 0;
  std::int64_t quick_count = 0;  // with an estimate below kQuickEstimateBelow
  std::optional<std::int64_t> smallest_estimate;
  std::optional<EpochMs> oldest_creation;
  std::optional<EpochMs> next_age_step;  // the next instant an undated one's score steps up

  bool operator==(const UnlistedTasks&) const = default;
};

// Everything `next_action` looks at. Built by load_context; tests build it by hand.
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
  std::int64_t weekly_goal = 3;
  std::int64_t week_starts_on = 1;
  std::vector<EpochMs> recent_completions;       // "complete", kind not "break", last 3 hours
  std::vector<EpochMs> recent_task_completions;  // "complete", kind "task", last 3 hours
  std::vector<RecentResponse> recent_responses;  // not "complete", last 7 days
  std::int64_t minute_of_day = 0;
  EpochMs now = 0;
  std::int64_t quiet_start = 1320;
  std::int64_t quiet_end = 420;
  bool easy_day_active = false;
};

// One suggestion as the interface shows it. The JSON member names and their order are a
// contract with the interface; `params` holds integers, except `title`, a string.
struct Suggestion {
  std::string key;   // recommendation key, passed back to respond
  std::string kind;  // "task", "plan", "move", "health", "good", "break", "rest"
  std::optional<std::string> task_id;
  std::string headline_key;
  std::optional<std::string> detail_key;
  std::string reason_key;
  OrderedJson params = OrderedJson::object();
  std::optional<std::int64_t> minutes;
  bool repeats = false;  // a task that comes back when done (set by mark_repeating)

  bool operator==(const Suggestion&) const = default;
};

struct NextAction {
  Suggestion primary;
  std::vector<Suggestion> alternatives;  // zero, one or two, best first

  bool operator==(const NextAction&) const = default;
};

OrderedJson to_json(const Suggestion& suggestion);
OrderedJson to_json(const NextAction& next);

// How load_context reads the open tasks: every one, or only those that can reach a rule one by
// one (due within two weeks or with a date that does not parse, today's main task, the
// suppressed ones, and the best few of the rest by score and task order), with the rest
// summed up. Automatic: narrowed past a few hundred open tasks, where it starts to pay.
enum class TaskReading { kAutomatic, kAll, kNarrowed };

// Reads the snapshot for `clock` (preferences, movement session dates, today's wins, open
// tasks, the last seven days of answers, last break, easy-day flag) inside one read
// transaction of its own, so it must not be called inside another. The first store error ends
// the load and is returned; Invalid "today is not a date" when the clock's today does not
// parse. Writes nothing. Either reading gives every rule the same answer.
StoreResult<RecommendationContext> load_context(Store& store, const LocalNow& clock,
                                                std::optional<std::int64_t> available,
                                                TaskReading reading = TaskReading::kAutomatic);
// The same, inside the caller's transaction, for a caller that reads more from the same
// snapshot.
StoreResult<RecommendationContext> load_context(sql::Transaction& snapshot, Store& store,
                                                const LocalNow& clock,
                                                std::optional<std::int64_t> available,
                                                TaskReading reading = TaskReading::kAutomatic);
// Fills ctx.tasks and ctx.unlisted from the store, as `reading` says; ctx's clock, wins and
// answers must be loaded already. Inside the caller's read transaction.
StoreResult<void> load_open_tasks(Store& store, RecommendationContext& ctx, TaskReading reading);

// All open tasks: the listed and the unlisted.
std::int64_t open_task_count(const RecommendationContext& ctx);
// Notes where the base score of a task, listed or not, steps up with its age.
void note_task_age_changes(const RecommendationContext& ctx, TimeHorizon& horizon);

// The suggestion for now, and up to two alternatives. Pure; never fails on stored data (a
// malformed due date counts as none). Requires ctx.today to parse, which the clock guarantees.
NextAction next_action(const RecommendationContext& ctx);

// Notes in `horizon`, made from ctx's reading, where next_action may answer differently for a
// later reading of the same store (the context loaded again): the quiet hours and the parts of
// the day, the time left before the quiet hours against what it is compared with, suppressions
// running out, answers and completions leaving the windows that the load and the rules look
// at, task ages reaching a step.
void note_next_action_changes(const RecommendationContext& ctx, TimeHorizon& horizon);
// Notes where load_context for a later reading would hold fewer answers: each one leaving the
// window that the load reads.
void note_context_changes(const RecommendationContext& ctx, TimeHorizon& horizon);

// The score of `task` as a candidate in `ctx`: its base score plus the main-task bonus and
// the terms for its estimate against the time of day and the available minutes.
std::int64_t task_score(const RecommendationContext& ctx, const OpenTask& task);

// ---- Shared with the easy day ----------------------------------------------------------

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

}  // namespace kestro
