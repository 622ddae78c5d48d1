// A suggestion and the next action as the interface shows them. The JSON member names and
// their order are a contract with the interface. Plain values owned by the caller; pure, any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.h"

namespace kestro {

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

// The answers a suggestion of `kind` takes, in the card's order: "complete", "postpone",
// "dismiss", "replace" (the event types of respond). The page and the terminal offer exactly
// these, from the suggestion's "answers" member. "rest" takes none, "plan" only "dismiss".
// None for a kind that no suggestion has: respond records setting aside any such key (the
// easy-day offer's, another client's) but never completes one.
std::optional<std::span<const std::string_view>> suggestion_answers(std::string_view kind);

// The members above in order, then `answers`: what the kind takes (suggestion_answers).
OrderedJson to_json(const Suggestion& suggestion);
OrderedJson to_json(const NextAction& next);

}  // namespace kestro
