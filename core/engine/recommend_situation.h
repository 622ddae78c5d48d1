// What every rule of the recommender looks at: the day snapshot, the suppressed keys, the
// quiet hours, and the eligible tasks with the aggregates the wording compares against.
// Internal to the recommender's files. Views into the snapshot, which must outlive them; pure,
// any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine/day_snapshot.h"
#include "core/engine/task_score.h"

namespace kestro::recommender {

// The eligible tasks and the aggregates that the detail and reason rules compare against.
struct TaskPool {
  std::vector<TaskFacts> eligible;
  const std::string* main_task = nullptr;
  std::int64_t due_minutes = 0;
  std::int64_t quick_count = 0;
  std::optional<std::int64_t> smallest_estimate;
  std::optional<EpochMs> oldest_creation;

  bool is_main(const OpenTask& task) const { return main_task != nullptr && *main_task == task.id; }
};

// What every candidate rule needs besides the context.
struct Situation {
  const RecommendationContext& ctx;
  const Suppressions& suppressed;
  DayNumber today = 0;
  bool quiet = false;
  std::int64_t minutes_left = 0;

  bool enabled(std::string_view kind) const;
  // The key of a suggestion that stands once a day: kind + ":" + today.
  std::string dated(std::string_view kind) const;
};

// The tasks that no answer suppresses, with their aggregates.
TaskPool make_pool(const Situation& s);

}  // namespace kestro::recommender
