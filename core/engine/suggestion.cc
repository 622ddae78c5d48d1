/*
 * Maps each suggestion kind to the answers its card offers, and writes a suggestion or a next
 * action as ordered JSON for the interface. The Suggestion writer fills its "answers" array from
 * suggestion_answers. The NextAction writer sends the primary and each alternative through the
 * Suggestion writer.
 */
#include "core/engine/suggestion.h"

namespace kestro {

// The returned spans view function-local static arrays, so they stay valid after the call. "rest"
// gets an engaged but empty span ("takes none"), which is kept apart from nullopt ("no such
// kind").
std::optional<std::span<const std::string_view>> suggestion_answers(std::string_view kind) {
  // Event types and their order are a contract with the interface.
  static constexpr std::string_view kAll[] = {"complete", "postpone", "dismiss", "replace"};
  static constexpr std::string_view kDismissOnly[] = {"dismiss"};
  if (kind == "task" || kind == "move" || kind == "health" || kind == "good" || kind == "break") {
    return std::span<const std::string_view>(kAll);
  }
  if (kind == "plan") return std::span<const std::string_view>(kDismissOnly);
  if (kind == "rest") return std::span<const std::string_view>();
  return std::nullopt;
}

OrderedJson to_json(const Suggestion& suggestion) {
  // Member names and order: a contract with the interface.
  OrderedJson out = OrderedJson::object();
  out["key"] = suggestion.key;
  out["kind"] = suggestion.kind;
  out["taskId"] = json_or_null(suggestion.task_id);
  out["headlineKey"] = suggestion.headline_key;
  out["detailKey"] = json_or_null(suggestion.detail_key);
  out["reasonKey"] = suggestion.reason_key;
  out["params"] = suggestion.params;
  out["minutes"] = json_or_null(suggestion.minutes);
  out["repeats"] = suggestion.repeats;
  OrderedJson answers = OrderedJson::array();
  // Both an unknown kind (nullopt) and "rest" (empty span) end up as an empty "answers" array, so
  // the member is always present.
  if (auto taken = suggestion_answers(suggestion.kind)) {
    for (std::string_view answer : *taken) answers.push_back(answer);
  }
  out["answers"] = std::move(answers);
  return out;
}

OrderedJson to_json(const NextAction& next) {
  OrderedJson out = OrderedJson::object();
  out["primary"] = to_json(next.primary);
  OrderedJson alternatives = OrderedJson::array();
  for (const Suggestion& s : next.alternatives) alternatives.push_back(to_json(s));
  out["alternatives"] = std::move(alternatives);
  return out;
}

}  // namespace kestro
