// The recommender's scores: what it adds to a task's base score, and when each suggestion
// that is no task applies and what it scores. The numbers stand in two named tables in the
// source file. Returns plain values owned by the caller; pure, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/engine/recommend_situation.h"

namespace kestro::recommender {

// The base score plus the terms that only the recommender adds: main task, estimate against
// the time of day, estimate against the available minutes.
std::int64_t score_task(const RecommendationContext& ctx, DayNumber today, bool is_main,
                        const TaskFacts& facts);

// The estimates after which score_task's estimate terms may change: every term compares the
// estimate with one of these (estimate <= step), so two estimates with no step between them
// (and neither missing) score alike. Unsorted, may repeat.
std::vector<std::int64_t> estimate_steps(const RecommendationContext& ctx);

// A suggestion that is no task, with its score.
struct Scored {
  Suggestion suggestion;
  std::int64_t score = 0;
};

// Notes where the scores and the suggestions that are no task change with the clock alone:
// the parts of the day, the hour that movement wants before the quiet hours, completions
// leaving the after-work and break windows.
void note_score_changes(const Situation& s, TimeHorizon& horizon);

// Each gives its suggestion when it applies now, or none.
std::optional<Scored> plan_candidate(const Situation& s);
std::optional<Scored> move_candidate(const Situation& s);
std::optional<Scored> health_candidate(const Situation& s);
std::optional<Scored> good_candidate(const Situation& s);
std::optional<Scored> break_candidate(const Situation& s);

}  // namespace kestro::recommender
