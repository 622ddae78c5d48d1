#include "cli/options.h"

#include <charconv>
#include <map>
#include <set>
#include <string_view>

namespace kestro::cli {
namespace {

const std::map<std::string_view, Verb>& verbs() {
  static const std::map<std::string_view, Verb> kVerbs = {
      {"call", Verb::kCall},          {"now", Verb::kNow},   {"add", Verb::kAdd},
      {"tasks", Verb::kTasks},        {"done", Verb::kDone}, {"later", Verb::kLater},
      {"not-today", Verb::kNotToday},
  };
  return kVerbs;
}

// Which options each verb accepts besides --data-dir; anything else is a usage error, so a
// mistyped flag is never silently ignored.
bool accepts(Verb verb, std::string_view option) {
  static const std::set<std::string_view> kCall = {"--window", "--events"};
  static const std::set<std::string_view> kNow = {"--minutes"};
  static const std::set<std::string_view> kAdd = {"--due", "--important", "--estimate"};
  if (option == "--data-dir") return true;
  switch (verb) {
    case Verb::kCall:
      return kCall.contains(option);
    case Verb::kNow:
      return kNow.contains(option);
    case Verb::kAdd:
      return kAdd.contains(option);
    default:
      return false;
  }
}

bool takes_value(std::string_view option) {
  return option == "--data-dir" || option == "--window" || option == "--minutes" ||
         option == "--due" || option == "--estimate";
}

std::optional<std::int64_t> parse_int(std::string_view text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

Result<Options, std::string> parse_options(const std::vector<std::string>& args) {
  Options options;
  std::vector<std::pair<std::string, std::string>> given;  // option, value ("" for flags)
  std::vector<std::string> positional;
  bool help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        args.end());
      break;
    }
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::string name = arg, value;
      if (auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      } else if (takes_value(name)) {
        if (i + 1 >= args.size()) return unexpected("option " + name + " needs a value");
        value = args[++i];
      }
      if (!takes_value(name) && name.size() != arg.size()) {
        return unexpected("option " + name + " takes no value");
      }
      given.emplace_back(name, value);
    } else {
      positional.push_back(arg);
    }
  }
  if (help) return options;  // Verb::kHelp
  if (positional.empty()) return unexpected("no command given");

  auto verb = verbs().find(positional.front());
  if (verb == verbs().end()) return unexpected("unknown command " + positional.front());
  options.verb = verb->second;
  positional.erase(positional.begin());

  for (const auto& [name, value] : given) {
    if (!accepts(options.verb, name))
      return unexpected("option " + name + " is not understood here");
    if (name == "--data-dir") {
      if (value.empty()) return unexpected("--data-dir needs a directory");
      options.data_dir = value;
    } else if (name == "--window") {
      if (value != "main" && value != "float") return unexpected("--window is main or float");
      options.window = value;
    } else if (name == "--events") {
      options.events = true;
    } else if (name == "--minutes") {
      auto minutes = parse_int(value);
      if (!minutes || (*minutes != 10 && *minutes != 30 && *minutes != 60)) {
        return unexpected("--minutes is 10, 30 or 60");
      }
      options.minutes = minutes;
    } else if (name == "--due") {
      options.due = value;
    } else if (name == "--important") {
      options.important = true;
    } else if (name == "--estimate") {
      auto estimate = parse_int(value);
      if (!estimate) return unexpected("--estimate needs a whole number of minutes");
      options.estimate = estimate;
    }
  }

  switch (options.verb) {
    case Verb::kCall:
      if (positional.empty() || positional.size() > 2) {
        return unexpected("call needs a command name and at most one JSON argument object");
      }
      options.command = positional[0];
      if (positional.size() == 2) options.args_json = positional[1];
      break;
    case Verb::kAdd:
      if (positional.size() != 1) return unexpected("add needs exactly one title (quote it)");
      options.title = positional[0];
      break;
    default:
      if (!positional.empty()) return unexpected("unexpected argument " + positional.front());
      break;
  }
  return options;
}

const char* usage_text() {
  return R"(Usage: kestro-cli [--data-dir DIR] COMMAND ...

What should I do now? KESTRO. in the terminal, over the same data as the desktop program.

Everyday commands:
  now [--minutes 10|30|60]      the next action, why, and what else would do
  add TITLE [--due YYYY-MM-DD|today|tomorrow] [--important] [--estimate MINUTES]
                                add a task
  tasks                         open and recently done tasks
  done | later | not-today      answer the current suggestion

Any command of the desktop program's pages:
  call COMMAND [ARGS_JSON] [--window main|float] [--events]
        runs COMMAND as a page in that window would (default: main). Prints the
        result as JSON, then with --events one "event: NAME" line per event.

Options:
  --data-dir DIR   the data directory (default: $XDG_DATA_HOME/app.kestro.desktop)
  -h, --help       this text

Exit status: 0 success, 1 the command failed (its error on standard error), 2 usage error.
Colour only on a terminal, and never when NO_COLOR is set.
)";
}

}  // namespace kestro::cli
