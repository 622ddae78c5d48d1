// The day plan's rows: three wins a day (a task, a health action or movement session, a good
// deed), created once per date, read, and kept in step with the tasks. The operations that
// complete, reopen and replace wins are above this (plan.h). Results are plain values owned
// by the caller; store operations run under the caller's store lock, and those taking a
// Transaction& inside the caller's write transaction.
//
// Plan and win ids are natural keys (the date; date + ":" + slot) so that two devices that
// build the same day converge on the same rows. A task win that holds a task is "task";
// without one it is "empty" with a NULL task id. The plan's completed_at follows its wins
// through update_plan_completion, which every completion or reopening runs in its own
// transaction.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock/clock.h"
#include "core/engine/content.h"
#include "core/engine/win.h"
#include "core/store/preferences.h"
#include "core/store/sqlite.h"
#include "core/store/store.h"
#include "core/store/tasks.h"

namespace kestro {

// The three wins of a new plan in slot order, all open: the best open task (or "empty"), a
// movement session on a movement day unless "move" is switched off (else a health action by
// rotation), and a good deed by rotation. Pure.
std::vector<Win> build_wins(const std::vector<OpenTask>& tasks, const Preferences& prefs,
                            bool is_movement_day, const ContentCatalogue& content,
                            const std::set<std::string>& recent, DayNumber today, EpochMs now);

// The clock's local date as a day number; an invalid error when it is not a date.
StoreResult<DayNumber> today_number(const LocalNow& clock);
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
// Whether an easy day is applied to `date`; its wins then count differently (day_progress).
StoreResult<bool> easy_day_active(Store& store, std::string_view date);

// open_tasks without the tasks whose key "task:" + id is suppressed at `now`.
StoreResult<std::vector<OpenTask>> eligible_open_tasks(Store& store, EpochMs now);
// Points the date's task win at `task_id` (action type "task"), or makes it "empty" when
// none, and opens it. One statement; the easy day runs it inside its own transaction.
StoreResult<void> set_task_win(Store& store, std::string_view date,
                               const std::optional<std::string>& task_id, EpochMs now);
// Inside the caller's transaction, after a task was added or restored: an empty task win
// takes the best eligible task.
StoreResult<void> fill_task_win(sql::Transaction& tx, Store& store, const LocalNow& clock);
// Inside the caller's transaction, after `task_id` was deleted or suppressed: if it is
// today's open task win, the win takes the best other eligible task, or becomes empty.
StoreResult<void> refresh_task_win(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                   const std::string& task_id);
// Inside the caller's transaction: the date's task win, when it holds `task_id`, follows its
// task being completed (done now, unless done already) or reopened (open, no longer
// completed). The caller recomputes the plan's completion.
StoreResult<void> mark_task_win_done(sql::Transaction& tx, std::string_view date,
                                     std::string_view task_id, EpochMs now);
StoreResult<void> mark_task_win_open(sql::Transaction& tx, std::string_view date,
                                     std::string_view task_id, EpochMs now);
// Inside the caller's transaction: sets the date's win in `slot` aside when it is open; any
// other win is left alone. The plan's completion is not recomputed: setting a win aside never
// completes anything.
StoreResult<void> set_win_aside(sql::Transaction& tx, std::string_view date, std::string_view slot,
                                EpochMs now);

// Inside the caller's transaction: sets or clears the plan's completed_at by day_progress.
StoreResult<void> update_plan_completion(sql::Transaction& tx, std::string_view date, EpochMs now);
// After onboarding: rebuilds today's plan when none of its wins was touched and no easy day
// is applied, so the first plan reflects what onboarding entered. One write transaction.
StoreResult<void> rebuild_plan_if_untouched(Store& store, const LocalNow& clock);

}  // namespace kestro
