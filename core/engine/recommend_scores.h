// The recommender's suggestions that are no task: when each applies and what it scores (a
// task's score is task_score.h's). The numbers stand in a named table in the source file.
// Returns plain values owned by the caller; pure, any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "core/engine/recommend_situation.h"
#include "core/engine/suggestion.h"

namespace kestro::recommender {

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
