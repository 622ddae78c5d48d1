// A task's score as a candidate for the next action: its base score (task_rank.h) plus what
// the recommender adds for today's main task and for the estimate against the time of day and
// the minutes the user has. The narrowed task read ranks unread tasks by it too. The numbers
// stand in a named table in the source file. Pure, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/clock/clock.h"
#include "core/engine/day_snapshot.h"
#include "core/store/tasks.h"

namespace kestro {

namespace recommender {

// An eligible task with its due date resolved once.
struct TaskFacts {
  const OpenTask* task = nullptr;
  std::optional<std::int64_t> diff;  // due day minus today, with a valid due date

  bool due_by_today() const { return diff && *diff <= 0; }
};

TaskFacts facts_of(const OpenTask& task, DayNumber today);

// The base score plus the terms that only the recommender adds: main task, estimate against
// the time of day, estimate against the available minutes.
std::int64_t score_task(const RecommendationContext& ctx, DayNumber today, bool is_main,
                        const TaskFacts& facts);

// The estimates after which score_task's estimate terms may change: every term compares the
// estimate with one of these (estimate <= step), so two estimates with no step between them
// (and neither missing) score alike. Unsorted, may repeat.
std::vector<std::int64_t> estimate_steps(const RecommendationContext& ctx);

}  // namespace recommender

// The score of `task` as a candidate in `ctx`: score_task, with the main task and the due date
// looked up in `ctx`.
std::int64_t task_score(const RecommendationContext& ctx, const OpenTask& task);

}  // namespace kestro
