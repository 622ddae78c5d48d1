// The planner's shared vocabulary: how win ids and recommendation keys are built and read,
// how far a task's due date lies from today, and the constants several engine files must
// agree on. Pure; results are owned by the caller; any thread may call these.
// Key forms and win ids are contracts with the interface and the mobile client: never change
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock/clock.h"
#include "core/store/tasks.h"

namespace kestro {

// The id of a win: plan date, ":", slot ("2025-03-14:task").
std::string win_id(std::string_view date, std::string_view slot);

// Recommendation keys: "task:" + task id for a task, kind + ":" + date for the wins, the
// break and the easy-day offer ("move:2025-03-14").
inline constexpr std::string_view kTaskKeyPrefix = "task:";
std::string task_key(std::string_view task_id);
std::string dated_key(std::string_view kind, std::string_view date);

// Days from `today` to the task's due date (negative when overdue); none without a valid
// due date (a malformed one written by another client counts as none).
std::optional<std::int64_t> due_in_days(const OpenTask& task, DayNumber today);

// What being today's main task adds to a task's score, for the recommender and the easy day's
// anchor alike.
inline constexpr std::int64_t kMainTaskBonus = 25;

}  // namespace kestro
