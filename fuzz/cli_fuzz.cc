// libFuzzer target: kestro-cli's own surface, argument vectors in and terminal text out. The
// input is split at NUL bytes into an argument vector. The target parses it as the command
// line, then treats every argument as stored text (a task title, a due date, an id) and as a
// typed date or reference, and renders the task list and the Today card around it in both
// languages, with and without colour. Besides the sanitizers' findings it traps when the
// rendered text could drive the terminal (fuzz_support.h) or a helper breaks its promise.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/dates.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/render.h"
#include "cli/routing.h"
#include "cli/task_refs.h"
#include "cli/terminal_text.h"
#include "core/util/json.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace kestro;
using kestro::fuzz::check;
using kestro::fuzz::check_terminal_text;

constexpr std::size_t kMaxArgs = 16;

std::vector<std::string> split_args(std::string_view input) {
  std::vector<std::string> args;
  while (args.size() < kMaxArgs) {
    const std::size_t end = input.find('\0');
    args.emplace_back(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return args;
}

// An id as references compare it: hyphens dropped, ASCII letters lowered.
std::string hex_form(std::string_view id) {
  std::string out;
  for (char c : id) {
    if (c != '-') out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// A TaskLists and a TodayView whose stored texts are the arguments.
Json task_lists(const std::vector<std::string>& args) {
  Json open = Json::array(), done = Json::array();
  for (std::size_t i = 0; i < args.size(); ++i) {
    Json task = {{"id", args[(i + 1) % args.size()]},
                 {"title", args[i]},
                 {"importance", static_cast<int>(i % 3)},
                 {"dueDate", args[(i + 2) % args.size()]},
                 {"estimateMinutes", i % 2 ? Json(static_cast<int>(i * 15)) : Json(nullptr)}};
    (i % 2 ? done : open).push_back(std::move(task));
  }
  return {{"open", open}, {"done", done}};
}

Json suggestion(const std::string& title, const std::string& key) {
  return {{"kind", "task"},
          {"key", key},
          {"headlineKey", "next.headline.task"},
          {"detailKey", key},
          {"reasonKey", "next.reason.dueToday"},
          {"params", {{"title", title}, {"minutes", title}}}};
}

Json today_view(const std::vector<std::string>& args) {
  Json alternatives = Json::array();
  for (std::size_t i = 1; i < args.size() && i < 3; ++i) {
    alternatives.push_back(suggestion(args[i], args[0]));
  }
  return {
      {"greetingKey", args.back()},
      {"next", {{"primary", suggestion(args[0], args.back())}, {"alternatives", alternatives}}}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args = split_args(input);

  auto options = cli::parse_options(args);
  if (options) {
    (void)cli::route_call(options->command, options->args_json);
    (void)cli::verb_name(options->verb);
  } else {
    cli::MessageParams params(options.error().params.begin(), options.error().params.end());
    for (std::string_view language : {"en", "hr"}) {
      check_terminal_text(cli::visible(cli::message(language, options.error().key, params)));
    }
  }

  // Stored text may hold anything, valid UTF-8 or not; the JSON that carries it may not.
  std::vector<std::string> stored;
  for (const std::string& arg : args) {
    const std::string shown = cli::visible(arg);
    check_terminal_text(shown);
    check(cli::visible(shown) == shown);
    stored.push_back(cli::is_valid_utf8(arg) ? arg : shown);
  }

  const std::map<std::string, std::string> refs = cli::short_refs(stored);
  for (const auto& [id, ref] : refs) {
    // A reference names its own task, or fails when several ids end the same way; it names
    // another task only when that task's whole id is written exactly as the reference.
    auto found = cli::resolve_ref(ref, stored);
    if (found && *found != id) check(hex_form(*found) == hex_form(ref));
  }

  const Json lists = task_lists(stored);
  const Json today = today_view(stored);
  const std::string dump = lists.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string escaped = cli::json_for_terminal(dump);
  check(parse_json_strict(escaped).has_value());
  check(*parse_json_strict(escaped) == *parse_json_strict(dump));

  const DayNumber day = *parse_date("2025-03-10");
  for (std::string_view language : {"en", "hr"}) {
    for (bool colour : {false, true}) {
      const cli::Style style{std::string(language), colour};
      check_terminal_text(cli::render_tasks(lists, "2025-03-10", refs, style));
      check_terminal_text(cli::render_now(today, style));
      check_terminal_text(cli::render_line(stored[0], stored.back(), style));
    }
    for (const std::string& arg : stored) {
      if (auto due = cli::resolve_date(arg, day, language)) {
        if (arg.size() != 10) check(*due >= day && *due <= day + 3650);
        check_terminal_text(cli::short_date(*due, day, language));
      }
    }
  }
  return 0;
}
