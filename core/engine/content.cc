/*
 * Holds the shipped good-deed and health-action ids as embedded JSON and parses them once per
 * process into the two ordered lists. Any departure from the expected shape aborts with a message
 * naming the expectation.
 */
#include "core/engine/content.h"

#include <cstdio>
#include <cstdlib>

#include "core/util/json.h"

namespace kestro {

const char* const kBundledContent = R"json({
  "$comment": "Order is part of the cross-platform contract: both clients rotate through these lists by epoch day, so the same date suggests the same action on every device. Only append to the end of a list. Text lives in shared/i18n under good.<id> and health.<id>.",
  "good": [
    "thank",
    "family",
    "reply",
    "listen",
    "shared_space",
    "compliment",
    "help_close",
    "neighbour",
    "apologize",
    "local",
    "give_away",
    "patient",
    "assist",
    "litter",
    "recommend",
    "let_ahead"
  ],
  "health": ["water", "outside", "stretch", "shoulders", "eyes", "bedtime"],
  "activities": ["walk", "run", "cycle", "gym", "home", "stretch_session"]
}
)json";

namespace {

[[noreturn]] void fail(const char* expectation) {
  std::fprintf(stderr, "KESTRO.: %s\n", expectation);
  std::abort();
}

std::vector<std::string> read_list(const Json& root, const char* member) {
  auto it = root.find(member);
  // The text is compiled in, so a missing or non-array member can only be a build error, and the
  // process stops.
  if (it == root.end() || !it->is_array()) fail("bundled content has this list");
  std::vector<std::string> ids;
  for (const Json& element : *it) {
    if (!element.is_string()) fail("id is a string");
    ids.push_back(element.get<std::string>());
  }
  return ids;
}

}  // namespace

ContentCatalogue load_content_catalogue() {
  auto root = parse_json_strict(kBundledContent);
  if (!root || !root->is_object()) fail("bundled content is valid JSON");
  // Only the good and health lists are read, each in the text's order.
  return ContentCatalogue{read_list(*root, "good"), read_list(*root, "health")};
}

const ContentCatalogue& bundled_content() {
  // A function-local static is initialised once and thread-safely since C++11, so the parse
  // happens on the first call only.
  static const ContentCatalogue catalogue = load_content_catalogue();
  return catalogue;
}

}  // namespace kestro
