// The recommender's wording: which translation keys and parameters a chosen suggestion
// carries. Keys only, never text. Returns plain values owned by the caller; pure, any thread.
// Translation keys are contracts with the interface's catalogues: never rename them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/engine/recommend_situation.h"
#include "core/engine/suggestion.h"

namespace kestro::recommender {

// A task made into a suggestion: its detail (what to do and for how long) and its reason
// (why this one), chosen by the first rule that holds.
Suggestion task_suggestion(const Situation& s, const TaskPool& pool, const TaskFacts& facts);

// A suggestion that is no task, with its keys and no parameters yet.
Suggestion simple_suggestion(std::string key, std::string kind, std::string headline,
                             std::optional<std::string> detail, std::string reason);

// The rest suggestion `which` ("night", "clear", "done", "easy") when nothing else is due.
Suggestion rest(std::string_view which);

}  // namespace kestro::recommender
