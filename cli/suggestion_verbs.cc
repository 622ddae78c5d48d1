// now, done, later and not-today: the Today card in the terminal. `now` remembers what it
// showed; the answers go to exactly that suggestion, and only while it is still current.
#include <optional>
#include <string>

#include "cli/program.h"
#include "cli/shown.h"

namespace kestro::cli {
namespace {

std::string member_text(const Json& object, const char* member) {
  if (!object.is_object()) return {};
  auto it = object.find(member);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json get_today_args(std::optional<std::int64_t> available) {
  return {{"available", available ? Json(*available) : Json(nullptr)}};
}

Json primary_of(const Json& today) {
  if (!today.is_object()) return Json::object();
  auto next = today.find("next");
  if (next == today.end() || !next->is_object()) return Json::object();
  auto primary = next->find("primary");
  return primary != next->end() && primary->is_object() ? *primary : Json::object();
}

Json alternatives_of(const Json& today) {
  if (!today.is_object()) return Json::array();
  auto next = today.find("next");
  if (next == today.end() || !next->is_object()) return Json::array();
  auto alternatives = next->find("alternatives");
  return alternatives != next->end() && alternatives->is_array() ? *alternatives : Json::array();
}

// The Today view's record of `key`, as its suggestion or an alternative; none when it no
// longer offers it.
std::optional<Json> offered(const Json& today, const std::string& key) {
  if (key.empty()) return std::nullopt;
  if (member_text(primary_of(today), "key") == key) return primary_of(today);
  for (const Json& alternative : alternatives_of(today)) {
    if (member_text(alternative, "key") == key) return alternative;
  }
  return std::nullopt;
}

// Whether the suggestion takes `answer` (an event type of respond), as its record says.
bool takes(const Json& suggestion, std::string_view answer) {
  if (!suggestion.is_object()) return false;
  auto answers = suggestion.find("answers");
  if (answers == suggestion.end() || !answers->is_array()) return false;
  for (const Json& taken : *answers) {
    if (taken.is_string() && taken.get<std::string>() == answer) return true;
  }
  return false;
}

// Shows `today` with `primary` as its suggestion and remembers it as shown. A card that could
// not be remembered is still shown, but the command fails: a later answer would otherwise go
// to the card before it.
int show(Program& program, Json today, const Json& primary, const Json& alternatives,
         std::optional<std::int64_t> available) {
  if (today.is_object()) {
    today["next"] = {{"primary", primary}, {"alternatives", alternatives}};
  }
  program.out += render_now(today, program.style);
  auto remembered = remember_shown(program.data_dir, Shown{available, primary, alternatives});
  if (!remembered) {
    return program.fail(program.text("error.shownNotKept", {{"reason", remembered.error()}}));
  }
  return kExitOk;
}

// The suggestion shown last, if the Today view still offers it, with the answers the view's
// own record of it takes (a record shown by an older kestro-cli has none), and that view;
// else the failure's status.
struct Current {
  Shown shown;
  Json today;
};

Result<Current, int> current_shown(Program& program) {
  auto shown = last_shown(program.data_dir);
  if (!shown) return unexpected(program.fail(program.text("error.nothingShown")));
  auto today = program.call("get_today", get_today_args(shown->available));
  if (!today) return unexpected(program.fail(today.error()));
  auto current = offered(*today, member_text(shown->suggestion, "key"));
  if (!current) {
    return unexpected(program.fail(
        program.text("error.noLongerCurrent",
                     {{"headline", render_headline(shown->suggestion, program.style)}})));
  }
  if (shown->suggestion.is_object() && current->is_object()) {
    shown->suggestion["answers"] = current->value("answers", Json::array());
  }
  return Current{std::move(*shown), std::move(*today)};
}

// now --pick N: "something else" on the card: the shown suggestion is answered with
// "replace" (when it takes answers), and its alternative N becomes the one shown. Only while
// the Today view still offers that alternative: a task finished or deleted since the card was
// shown is not put forward, and the shown suggestion is then not set aside for it either.
int pick_alternative(Program& program, const Options& options) {
  auto current = current_shown(program);
  if (!current) return current.error();
  const Shown& shown = current->shown;
  const auto index = static_cast<std::size_t>(*options.pick - 1);
  if (index >= shown.alternatives.size()) {
    return program.fail(
        program.text("error.noAlternative", {{"pick", std::to_string(*options.pick)}}));
  }
  const Json& picked = shown.alternatives[index];
  if (!offered(current->today, member_text(picked, "key"))) {
    return program.fail(program.text("error.noLongerCurrent",
                                     {{"headline", render_headline(picked, program.style)}}));
  }
  if (takes(shown.suggestion, "replace")) {
    auto answered = program.call(
        "respond", {{"key", member_text(shown.suggestion, "key")}, {"eventType", "replace"}});
    if (!answered) return program.fail(answered.error());
  }
  auto today = program.call("get_today", get_today_args(shown.available));
  if (!today) return program.fail(today.error());
  // Each as the view offers it now; the others the card showed, while they are still offered.
  const Json chosen = offered(*today, member_text(picked, "key")).value_or(picked);
  Json rest = Json::array();
  for (std::size_t i = 0; i < shown.alternatives.size(); ++i) {
    if (i == index) continue;
    if (auto still = offered(*today, member_text(shown.alternatives[i], "key"))) {
      rest.push_back(std::move(*still));
    }
  }
  return show(program, *today, chosen, rest, shown.available);
}

}  // namespace

int run_now(Program& program, const Options& options) {
  if (options.pick) return pick_alternative(program, options);
  auto today = program.call("get_today", get_today_args(options.minutes));
  if (!today) return program.fail(today.error());
  return show(program, *today, primary_of(*today), alternatives_of(*today), options.minutes);
}

int run_answer(Program& program, const Options& options) {
  auto current = current_shown(program);
  if (!current) return current.error();
  const Shown& shown = current->shown;
  const Json& suggestion = shown.suggestion;
  const std::string headline = render_headline(suggestion, program.style);

  std::string event_type;
  switch (options.verb) {
    case Verb::kDone:
      if (!takes(suggestion, "complete")) {
        return program.fail(program.text("error.notDoneable", {{"headline", headline}}));
      }
      event_type = "complete";
      break;
    case Verb::kLater:
      if (!takes(suggestion, "postpone")) {
        return program.fail(program.text("error.notLaterable", {{"headline", headline}}));
      }
      event_type = "postpone";
      break;
    default:
      if (!takes(suggestion, "dismiss")) {
        return program.fail(program.text("error.notDismissable", {{"headline", headline}}));
      }
      event_type = "dismiss";
      break;
  }
  auto answered =
      program.call("respond", {{"key", member_text(suggestion, "key")}, {"eventType", event_type}});
  if (!answered) return program.fail(answered.error());

  // Name what was answered, then show what comes next, as the card does after a tap.
  const char* label = options.verb == Verb::kDone    ? "today.done.headline"
                      : options.verb == Verb::kLater ? "action.later"
                                                     : "action.notToday";
  program.out += render_line(label, headline, program.style) + "\n";
  Options next;
  next.minutes = shown.available;
  return run_now(program, next);
}

}  // namespace kestro::cli
