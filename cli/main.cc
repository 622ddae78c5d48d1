// kestro-cli: the terminal front end. It opens the same data directory as the desktop program,
// builds the same AppState and command layer over the headless platform, and runs one command
// per process exactly as a page of the named window would (permission check, decoding, store
// lock, events). Several processes may run at once: SQLite's locking and the store's busy wait
// put their writes one after the other.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/render.h"
#include "core/clock/clock.h"
#include "core/store/store.h"
#include "desktop/app/app_state.h"
#include "desktop/app/event_log.h"
#include "desktop/app/services.h"
#include "desktop/commands/dispatcher.h"
#include "desktop/notify/notifications.h"
#include "desktop/platform/headless_platform.h"

namespace kestro::cli {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The user's locale as the desktop backend reads it: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and names a real locale.
std::string environment_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string locale(value);
    if (locale == "C" || locale == "POSIX") continue;
    return locale;
  }
  return {};
}

bool colour_wanted() {
  return ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
}

// Everything one command needs. Members are torn down in reverse: the dispatcher finishes its
// calls first, then the reminder thread drains its queue, then the store closes.
struct Runtime {
  Runtime(Store store, FloatPlacement placement, const std::filesystem::path& dir)
      : state(std::move(store), std::move(placement), /*glass=*/false),
        notifications(state, platform, dir, [] {}),
        services{state, platform, events, notifications},
        dispatcher(services, /*workers=*/1) {}

  Reply call(std::string_view window, std::string_view command, std::string_view args) {
    return dispatcher.call(window, command, args);
  }

  AppState state;
  HeadlessPlatform platform;
  EventLog events;
  Notifications notifications;
  AppServices services;
  Dispatcher dispatcher;
};

std::string member_text(const Json& object, const char* member) {
  auto it = object.find(member);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A failed command: its one error text on standard error.
int fail(const std::string& error) {
  std::fprintf(stderr, "%s\n", error.c_str());
  return kExitFailure;
}

int fail_usage(const std::string& error) {
  std::fprintf(stderr, "kestro-cli: %s\n\n%s", error.c_str(), usage_text());
  return kExitUsage;
}

Result<Json, std::string> call_json(Runtime& runtime, std::string_view command,
                                    const Json& args = Json::object()) {
  Reply reply = runtime.call("main", command, args.dump());
  if (!reply.ok) return unexpected(std::move(reply.error));
  return parse_json_strict(reply.json);
}

int run_call(Runtime& runtime, const Options& options) {
  const Reply reply = runtime.call(options.window, options.command, options.args_json);
  if (!reply.ok) return fail(reply.error);
  std::string out = reply.json + "\n";
  if (options.events) {
    for (const std::string& event : runtime.events.take()) out += "event: " + event + "\n";
  }
  std::fputs(out.c_str(), stdout);
  return kExitOk;
}

int run_now(Runtime& runtime, const Options& options, const Style& style) {
  Json args = {{"available", nullptr}};
  if (options.minutes) args["available"] = *options.minutes;
  auto today = call_json(runtime, "get_today", args);
  if (!today) return fail(today.error());
  std::fputs(render_now(*today, style).c_str(), stdout);
  return kExitOk;
}

int run_add(Runtime& runtime, const Options& options, const Style& style) {
  Json task = {{"title", options.title}, {"importance", options.important ? 2 : 1}};
  if (options.due) {
    std::string due = *options.due;
    if (due == "today" || due == "tomorrow") {
      const LocalNow clock = now_local();
      const auto day = parse_date(clock.today);
      due = format_date(*day + (due == "tomorrow" ? 1 : 0));
    }
    task["dueDate"] = due;
  }
  if (options.estimate) task["estimateMinutes"] = *options.estimate;
  auto id = call_json(runtime, "add_task", {{"task", task}});
  if (!id) return fail(id.error());
  std::fputs(render_line("task.added", options.title, style).c_str(), stdout);
  return kExitOk;
}

int run_tasks(Runtime& runtime, const Style& style) {
  auto lists = call_json(runtime, "get_tasks");
  if (!lists) return fail(lists.error());
  std::fputs(render_tasks(*lists, now_local().today, style).c_str(), stdout);
  return kExitOk;
}

// done, later and not-today answer the suggestion that `now` shows, as the Today card's
// buttons do, and then show what comes next.
int run_answer(Runtime& runtime, Verb verb, const Style& style) {
  auto today = call_json(runtime, "get_today", {{"available", nullptr}});
  if (!today) return fail(today.error());
  Json primary = Json::object();
  if (today->is_object() && today->contains("next") && (*today)["next"].is_object()) {
    primary = (*today)["next"].value("primary", Json::object());
  }
  if (!primary.is_object()) primary = Json::object();
  const std::string kind = member_text(primary, "kind");
  const bool respondable = kind == "task" || kind == "move" || kind == "health" || kind == "good" ||
                           kind == "break" || kind == "plan";
  const bool completable = respondable && kind != "plan";

  std::string event_type;
  switch (verb) {
    case Verb::kDone:
      if (!completable) return fail("nothing to mark done right now");
      event_type = "complete";
      break;
    case Verb::kLater:
      if (!respondable || kind == "plan") return fail("nothing to put off right now");
      event_type = "postpone";
      break;
    default:
      if (!respondable) return fail("nothing to set aside right now");
      event_type = "dismiss";
      break;
  }
  auto answered = call_json(runtime, "respond",
                            {{"key", member_text(primary, "key")}, {"eventType", event_type}});
  if (!answered) return fail(answered.error());

  // Name what was answered, then show what comes next, as the card does after a tap.
  const char* label = verb == Verb::kDone    ? "today.done.headline"
                      : verb == Verb::kLater ? "action.later"
                                             : "action.notToday";
  std::fputs(render_line(label, render_headline(primary, style), style).c_str(), stdout);
  std::fputs("\n", stdout);
  return run_now(runtime, Options{}, style);
}

int run(const std::vector<std::string>& args) {
  auto parsed = parse_options(args);
  if (!parsed) return fail_usage(parsed.error());
  const Options& options = *parsed;
  if (options.verb == Verb::kHelp) {
    std::fputs(usage_text(), stdout);
    return kExitOk;
  }

  const std::filesystem::path dir =
      options.data_dir ? std::filesystem::path(*options.data_dir) : default_data_dir();
  auto store = open_store(dir);
  if (!store) return fail(store.error().text());
  FloatPlacement placement = read_placement(*store);
  auto runtime = std::make_unique<Runtime>(std::move(store).value(), std::move(placement), dir);
  runtime->platform.set_locale(environment_locale());

  Style style;
  style.colour = colour_wanted();
  style.language = runtime->notifications.language();

  switch (options.verb) {
    case Verb::kCall:
      return run_call(*runtime, options);
    case Verb::kNow:
      return run_now(*runtime, options, style);
    case Verb::kAdd:
      return run_add(*runtime, options, style);
    case Verb::kTasks:
      return run_tasks(*runtime, style);
    default:
      return run_answer(*runtime, options.verb, style);
  }
}

}  // namespace
}  // namespace kestro::cli

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return kestro::cli::run(args);
}
