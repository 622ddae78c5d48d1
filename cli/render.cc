/*
 * Turns the JSON records the commands return into terminal text: render_now lays out the Today
 * card, render_tasks the open and done lists, and render_repeat and render_line give smaller
 * pieces. Every catalogue string goes through t(), which translates in style.language and then
 * passes the result through visible(). Stored titles and references are passed through visible()
 * on their own. paint() adds an SGR code only when style.colour is on. A missing or mistyped
 * member gives empty text, never an error.
 */
#include "cli/render.h"

#include "cli/dates.h"
#include "cli/terminal_text.h"
#include "core/clock/clock.h"
#include "desktop/i18n/translate.h"

namespace kestro::cli {
namespace {

// SGR codes kept to the few every terminal understands.
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kAccent = "\x1b[32m";
constexpr std::string_view kWarm = "\x1b[33m";
constexpr std::string_view kReset = "\x1b[0m";

std::string paint(std::string_view text, std::string_view code, const Style& style) {
  // Empty text gets no codes, so an absent headline or reason leaves no bare colour pair in the
  // output.
  if (!style.colour || text.empty()) return std::string(text);
  return std::string(code) + std::string(text) + std::string(kReset);
}

// Empty when `object` is not an object or the member is missing or not a string; callers treat
// empty as absent.
std::string text_of(const Json& object, const char* member) {
  if (!object.is_object()) return {};
  auto it = object.find(member);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Every text that reaches the terminal passes through visible(): parameters carry stored
// titles, and stored text may hold anything the page or the mobile client let through.
std::string t(const Style& style, std::string_view key, const Json& params = Json::object()) {
  return visible(translate(style.language, key, params));
}

// A suggestion's three keys share its parameters.
std::string suggestion_text(const Json& suggestion, const char* member, const Style& style) {
  const std::string key = text_of(suggestion, member);
  if (key.empty()) return {};
  // Reached only for an object, because text_of gives an empty key for anything else; absent
  // params become an empty object.
  const Json params = suggestion.value("params", Json::object());
  return t(style, key, params);
}

std::string due_text(const Json& task, std::string_view today, const Style& style) {
  const std::string due = text_of(task, "dueDate");
  if (due.empty()) return {};
  const auto due_day = parse_date(due);
  const auto today_day = parse_date(today);
  // A date that does not parse is shown as stored, in the plain "on" wording, rather than dropped.
  if (!due_day || !today_day) return t(style, "task.due.on", {{"date", due}});
  if (*due_day == *today_day) return paint(t(style, "task.due.today"), kWarm, style);
  // The order matters: a due day equal to today is worded today, one day after is tomorrow, and
  // any other day is shortened relative to today and becomes overdue (warm) when past.
  if (*due_day == *today_day + 1) return t(style, "task.due.tomorrow");
  const std::string date = short_date(*due_day, *today_day, style.language);
  if (*due_day < *today_day)
    return paint(t(style, "task.due.overdue", {{"date", date}}), kWarm, style);
  return t(style, "task.due.on", {{"date", date}});
}

std::string estimate_text(const Json& task, const Style& style) {
  auto it = task.find("estimateMinutes");
  if (it == task.end()) return {};
  // A value that json_to_int cannot read shows no estimate; 60 and 120 have their own wordings,
  // and any other count such as 90 fills the minutes text.
  const auto minutes = json_to_int(*it);
  if (!minutes) return {};
  if (*minutes == 60) return t(style, "task.estimate.hours1");
  if (*minutes == 120) return t(style, "task.estimate.hours2");
  return t(style, "task.estimate.minutes", {{"minutes", *minutes}});
}

std::string repeat_text(const Json& task, const Style& style) {
  auto it = task.find("repeat");
  return it == task.end() ? std::string() : render_repeat(*it, style);
}

std::string importance_text(const Json& task, const Style& style) {
  auto it = task.find("importance");
  // Only importance 2 is shown; a missing value or any other value says nothing.
  if (it == task.end() || json_to_int(*it) != 2) return {};
  return paint(t(style, "task.importance.high"), kWarm, style);
}

}  // namespace

std::string render_now(const Json& today, const Style& style) {
  std::string out;
  const std::string greeting = text_of(today, "greetingKey");
  if (!greeting.empty()) out += paint(t(style, greeting), kDim, style) + "\n";
  out += paint(t(style, "today.ask"), kDim, style) + "\n\n";

  // A non-object `today` or `next` gives an empty primary, and the indented headline line is still
  // written, blank.
  const Json next = today.is_object() ? today.value("next", Json::object()) : Json::object();
  const Json primary = next.is_object() ? next.value("primary", Json::object()) : Json::object();
  out += "  " + paint(suggestion_text(primary, "headlineKey", style), kBold, style) + "\n";
  if (std::string detail = suggestion_text(primary, "detailKey", style); !detail.empty()) {
    out += "  " + detail + "\n";
  }
  if (std::string reason = suggestion_text(primary, "reasonKey", style); !reason.empty()) {
    out += "  " + paint(reason, kAccent, style) + "\n";
  }

  // The null default is not an array, so a `next` that is not an object skips the alternatives
  // section.
  const Json alternatives = next.is_object() ? next.value("alternatives", Json::array()) : Json();
  if (alternatives.is_array() && !alternatives.empty()) {
    out += "\n" + paint(t(style, "today.alternatives.eyebrow"), kDim, style) + "\n";
    int number = 0;
    for (const Json& alternative : alternatives) {
      // Numbered from 1, the same count that `now --pick N` takes.
      out += "  " + paint(std::to_string(++number), kDim, style) + " · " +
             suggestion_text(alternative, "headlineKey", style) + "\n";
    }
  }
  return out;
}

std::string render_headline(const Json& suggestion, const Style& style) {
  return suggestion_text(suggestion, "headlineKey", style);
}

std::string render_tasks(const Json& lists, std::string_view today,
                         const std::map<std::string, std::string>& refs, const Style& style) {
  // A task whose id is not in `refs` is shown with no bracketed reference.
  auto ref_of = [&](const Json& task) {
    auto it = refs.find(text_of(task, "id"));
    return it == refs.end() ? std::string()
                            : paint("[" + visible(it->second) + "]", kDim, style) + " ";
  };
  std::string out = paint(t(style, "tasks.title"), kBold, style) + "\n";
  const Json open = lists.is_object() ? lists.value("open", Json::array()) : Json::array();
  const Json done = lists.is_object() ? lists.value("done", Json::array()) : Json::array();
  // The empty-list text covers a missing, non-array or empty open list; the done section still
  // follows it.
  if (!open.is_array() || open.empty()) {
    out += "  " + t(style, "tasks.empty") + "\n";
  } else {
    out += "\n" + paint(t(style, "tasks.open.eyebrow"), kDim, style) + "\n";
    for (const Json& task : open) {
      std::string line = "  " + ref_of(task) + visible(text_of(task, "title"));
      std::string notes;
      // Empty parts are skipped and the rest are joined with " · ", so a task with only a due date
      // and an estimate gets "due · estimate".
      for (std::string part : {due_text(task, today, style), estimate_text(task, style),
                               importance_text(task, style), repeat_text(task, style)}) {
        if (part.empty()) continue;
        if (!notes.empty()) notes += " · ";
        notes += part;
      }
      if (!notes.empty()) line += "  " + paint("—", kDim, style) + " " + notes;
      out += line + "\n";
    }
  }
  if (done.is_array() && !done.empty()) {
    out += "\n" + paint(t(style, "tasks.done.eyebrow"), kDim, style) + "\n";
    for (const Json& task : done) {
      out += "  " + ref_of(task) + paint("✓", kAccent, style) + " " +
             paint(visible(text_of(task, "title")), kDim, style) + "\n";
    }
  }
  return out;
}

std::string render_repeat(const Json& repeat, const Style& style) {
  const std::string rule = text_of(repeat, "rule");
  if (rule.empty()) return {};
  if (rule == "days") {
    auto it = repeat.find("interval");
    // An interval that is missing or not an integer shows nothing.
    const auto days = it == repeat.end() ? std::nullopt : json_to_int(*it);
    return days ? t(style, "task.repeat.days", {{"count", *days}}) : std::string();
  }
  // Only the rules the catalogue words; another client's unknown rule shows nothing.
  const std::string key = "task.repeat." + rule;
  // The key is built before this check but used only once the rule is one of these four.
  if (rule != "daily" && rule != "weekdays" && rule != "weekly" && rule != "monthly") return {};
  return t(style, key);
}

std::string render_line(std::string_view key, std::string_view suffix, const Style& style) {
  std::string out = paint(t(style, key), kBold, style);
  // The suffix is dimmed and set two spaces after the bold text.
  if (!suffix.empty()) out += "  " + paint(visible(suffix), kDim, style);
  return out + "\n";
}

}  // namespace kestro::cli
