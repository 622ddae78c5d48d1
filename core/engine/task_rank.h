// Ranking open tasks against each other: the base score (urgency by due date, importance,
// postponements, and age for undated tasks) and the task order that breaks its ties. The day
// plan, the recommender, the easy day and the reminders all rank by these. Pure, any thread;
// a malformed due date written by another client counts as none.
#pragma once

#include <cstdint>
#include <vector>

#include "core/clock/clock.h"
#include "core/store/tasks.h"

namespace kestro {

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

}  // namespace kestro
