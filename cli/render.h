// What the everyday commands print: the Today view's next action and the task lists as text
// in the resolved language, with terminal colour when asked. Stored text is shown through
// visible(), so the only escape sequences in the output are the colours written here. Pure
// functions over the JSON the commands return; any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/util/json.h"

namespace kestro::cli {

struct Style {
  std::string language = "en";
  bool colour = false;
};

// The greeting, the question, the next action (headline, detail, reason) and the alternatives
// of a TodayView.
std::string render_now(const Json& today, const Style& style);

// The headline of one Suggestion, parameters filled.
std::string render_headline(const Json& suggestion, const Style& style);

// Open tasks (or the empty-list text) and the recently done ones of a TaskLists record, each
// after its reference from `refs` (by task id); `today` ("YYYY-MM-DD") words the due dates.
std::string render_tasks(const Json& lists, std::string_view today,
                         const std::map<std::string, std::string>& refs, const Style& style);

// How a task repeats, in the catalogue's words ("Every week"), from the `repeat` member of a
// Task (a rule object or null); empty when it does not repeat.
std::string render_repeat(const Json& repeat, const Style& style);

// One line in the catalogue's words, e.g. "Done." or "Added.", with an optional dim suffix
// (shown through visible()).
std::string render_line(std::string_view key, std::string_view suffix, const Style& style);

}  // namespace kestro::cli
