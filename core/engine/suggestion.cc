#include "core/engine/suggestion.h"

namespace kestro {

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
