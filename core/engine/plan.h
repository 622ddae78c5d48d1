// The day plan: three wins a day (a task, a health action or movement session, a good deed),
// created once per date and changed only through the operations below and the easy day.
// Results are plain values owned by the caller; store operations run under the caller's
// store lock and open their own transactions (never nested) unless they take one.
//
// Win states: open -> done (complete_win, completing its task, a "complete" response);
// done -> open (reopen_win, reopening its task); open -> skipped and back (the easy day, a
// "dismiss" response); replace_win always leaves the win open. The plan's completed_at
// follows its wins through update_plan_completion after every completion or reopening.
// Plan and win ids are natural keys (the date; date + ":" + slot) so that two devices that
// build the same day converge on the same rows.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock/clock.h"
#include "core/engine/content.h"
#include "core/store/preferences.h"
#include "core/store/store.h"
#include "core/store/tasks.h"

namespace kestro {

// One daily_action row as the engine sees it.
struct Win {
  std::string slot;         // "task", "health", "good"
  std::string state;        // "open", "done", "skipped"
  std::string action_type;  // "task", "empty", "move", "health", "good"
  std::optional<std::string> task_id;
  std::optional<std::string> action_key;
  std::optional<std::int64_t> minutes;

  bool operator==(const Win&) const = default;
};

// ---- Pure choices ----------------------------------------------------------------------

// The ages at which an undated task's base score steps up (a week, thirty days).
inline constexpr EpochMs kAgeStepWeekMs = 604'800'000;
inline constexpr EpochMs kAgeStepMonthMs = 2'592'000'000;

// Urgency by due date, importance, postponements, and age for undated tasks.
std::int64_t base_score(const OpenTask& task, DayNumber today, EpochMs now);
// Notes where base_score changes with the clock alone on `today`: an undated task's age
// reaching a step.
void note_base_score_changes(const OpenTask& task, DayNumber today, TimeHorizon& horizon);
// The task order: valid due date ascending (none last), estimate ascending (none last),
// created instant ascending, id ascending by bytes.
bool task_order_less(const OpenTask& a, const OpenTask& b);
// The task with the highest base score, the first in task order among equals; none when
// the list is empty. Points into `tasks`.
const OpenTask* choose_task(const std::vector<OpenTask>& tasks, DayNumber today, EpochMs now);
// Rotation through a catalogue list by day number, skipping recently used ids; the id at
// the day's start position when every id was used recently; none for an empty list.
std::optional<std::string> rotate(const std::vector<std::string>& ids,
                                  const std::set<std::string>& recent, DayNumber day);
// The id that replaces `current`: the next one after it in list order (cyclically) that is
// neither `current` nor recently used, else the next one that is not `current`; none when the
// list holds nothing but `current`.
std::optional<std::string> next_replacement(const std::vector<std::string>& ids,
                                            const std::string& current,
                                            const std::set<std::string>& recent);
// The three wins of a new plan in slot order, all open: the best open task (or "empty"), a
// movement session on a movement day unless "move" is switched off (else a health action by
// rotation), and a good deed by rotation.
std::vector<Win> build_wins(const std::vector<OpenTask>& tasks, const Preferences& prefs,
                            bool is_movement_day, const ContentCatalogue& content,
                            const std::set<std::string>& recent, DayNumber today, EpochMs now);

// ---- Store operations --------------------------------------------------------------------

// Whether `date` has a plan.
StoreResult<bool> plan_exists(Store& store, std::string_view date);
// Creates today's plan when it does not exist yet: the plan row and its three wins in one
// write transaction, which looks again under the write lock so that of several processes
// building the same day one writes and the others find its plan. A plan that exists is left
// alone (success). Wins of today that another client wrote without the plan row are kept;
// only the plan row and the missing wins are added. Invalid "today is not a date" for a clock
// reading whose today does not parse.
StoreResult<void> ensure_plan(Store& store, const LocalNow& clock);
// The same inside the caller's write transaction (begin_write).
StoreResult<void> ensure_plan(sql::Transaction& tx, Store& store, const LocalNow& clock);
// The date's wins in slot order (task, health, good); empty when the date has no plan.
StoreResult<std::vector<Win>> load_wins(Store& store, std::string_view date);
// NotFound when the date has no win in that slot.
StoreResult<Win> find_win(Store& store, std::string_view date, std::string_view slot);

// The win operations below each run in one write transaction: a failure changes nothing.

// Marks today's win in `slot` done; a task win completes its task (complete_task), a
// movement win records its session. Already done: success, nothing written. NotFound for a
// missing win or a task win without a task; Invalid "this win has nothing to complete" for
// an empty task win.
StoreResult<void> complete_win(Store& store, const LocalNow& clock, const std::string& slot);
StoreResult<void> complete_win(sql::Transaction& tx, Store& store, const LocalNow& clock,
                               const std::string& slot);
// Opens today's win in `slot` whatever its state; a task win reopens its task (reopen_task);
// any other win loses its session, its newest completion event and its active dismissals.
// NotFound for a missing win or a task win without a task.
StoreResult<void> reopen_win(Store& store, const LocalNow& clock, const std::string& slot);
// Gives a health or good win the next catalogue id (next_replacement) and opens it. Invalid
// "this win cannot be replaced" for task, empty and movement wins; NotFound for a missing
// win, a win without a key, or a list with no other id.
StoreResult<void> replace_win(Store& store, const LocalNow& clock, const std::string& slot);
// Inside the caller's transaction, after a task was added or restored: an empty task win
// takes the best eligible task.
StoreResult<void> fill_task_win(sql::Transaction& tx, Store& store, const LocalNow& clock);
// Inside the caller's transaction, after `task_id` was deleted or suppressed: if it is
// today's open task win, the win takes the best other eligible task, or becomes empty.
StoreResult<void> refresh_task_win(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                   const std::string& task_id);
// Points the date's task win at `task_id` (action type "task"), or makes it "empty" when
// none, and opens it. One statement; the easy day runs it inside its own transaction.
StoreResult<void> set_task_win(Store& store, std::string_view date,
                               const std::optional<std::string>& task_id, EpochMs now);
// How far the day's wins are done. A day counts all three wins; on an easy day the wins set
// aside and an empty task win no longer count. Complete when at least one win counts and all
// that count are done.
struct DayProgress {
  std::int64_t done = 0;
  std::int64_t total = 3;
  bool complete = false;
};
DayProgress day_progress(const std::vector<Win>& wins, bool easy_day);

// Inside the caller's transaction: sets or clears the plan's completed_at by day_progress.
StoreResult<void> update_plan_completion(sql::Transaction& tx, std::string_view date, EpochMs now);
// After onboarding: rebuilds today's plan when none of its wins was touched and no easy day
// is applied, so the first plan reflects what onboarding entered. One write transaction.
StoreResult<void> rebuild_plan_if_untouched(Store& store, const LocalNow& clock);

}  // namespace kestro
