// A suggestion and the next action as the interface shows them. The JSON member names and
// their order are a contract with the interface. Plain values owned by the caller; pure, any
// thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

OrderedJson to_json(const Suggestion& suggestion);
OrderedJson to_json(const NextAction& next);

}  // namespace kestro
