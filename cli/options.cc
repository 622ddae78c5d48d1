/*
 * Turns the argument list into one Options record in stages. First every argument is checked as
 * UTF-8. Then each argument is sorted into a help or version flag, an option (its value attached
 * after "=" or taken from the next argument) or a positional. The first positional picks a verb
 * from the verb table, whose option set gates each option before apply_option checks and stores
 * it. Argument counts come from positional_range, and what remains goes to per-verb fields, with
 * task references vetted by task_ref. The same table also feeds verb_name and verb_names.
 */
#include "cli/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include "cli/task_refs.h"
#include "cli/terminal_text.h"

namespace kestro::cli {
namespace {

// One typed verb, the enum value it stands for, and the options it accepts.
struct VerbSpec {
  std::string_view name;
  Verb verb;
  std::set<std::string_view> options;  // besides the global ones
};

// Built once on first use; its order is the order verb_names returns, and "version" has no entry,
// so it is reachable only as --version or -V.
const std::vector<VerbSpec>& verb_specs() {
  static const std::vector<VerbSpec> kSpecs = {
      {"now", Verb::kNow, {"--minutes", "--pick"}},
      {"add", Verb::kAdd, {"--due", "--important", "--estimate", "--repeat"}},
      {"tasks", Verb::kTasks, {}},
      {"done", Verb::kDone, {}},
      {"later", Verb::kLater, {}},
      {"not-today", Verb::kNotToday, {}},
      {"reopen", Verb::kReopen, {}},
      {"edit",
       Verb::kEdit,
       {"--title", "--due", "--no-due", "--important", "--normal", "--estimate", "--no-estimate",
        "--repeat"}},
      {"rm", Verb::kRemove, {}},
      {"restore", Verb::kRestore, {"--force"}},
      {"backup", Verb::kBackup, {"--force"}},
      {"backups", Verb::kBackups, {}},
      {"export", Verb::kExport, {}},
      {"import", Verb::kImport, {"--merge"}},
      {"call", Verb::kCall, {"--window", "--events"}},
      {"commands", Verb::kCommands, {}},
      {"help", Verb::kHelp, {}},
  };
  return kSpecs;
}

// Linear search by typed name; nullptr for anything not in the table.
const VerbSpec* find_verb(std::string_view name) {
  for (const VerbSpec& spec : verb_specs()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Options that take the following argument when typed without "=". --color is absent, so it gets a
// value only as "--color=VALUE".
bool takes_value(std::string_view option) {
  static const std::set<std::string_view> kValued = {"--data-dir", "--window", "--minutes",
                                                     "--pick",     "--due",    "--estimate",
                                                     "--title",    "--repeat"};
  return kValued.contains(option);
}

// Accepted after any verb even though no VerbSpec lists them.
bool is_global(std::string_view option) {
  return option == "--data-dir" || option == "--color" || option == "--colour";
}

// The whole text must be a decimal integer: "12" gives 12, while "12x", "" and a number beyond the
// int64 range give none. from_chars accepts a leading '-' but not '+'.
std::optional<std::int64_t> parse_int(std::string_view text) {
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

UsageError usage(std::string key, std::vector<std::pair<std::string, std::string>> params = {}) {
  return UsageError{std::move(key), std::move(params)};
}

// An option as typed: the name before any '=' and the value, if one was attached or taken from the
// next argument.
struct Given {
  std::string name;
  std::optional<std::string> value;
};

// The positional arguments each verb takes: [min, max].
std::pair<std::size_t, std::size_t> positional_range(Verb verb) {
  switch (verb) {
    case Verb::kCall:
      return {1, 2};
    case Verb::kAdd:
    case Verb::kReopen:
    case Verb::kEdit:
    case Verb::kRemove:
    case Verb::kRestore:
    case Verb::kBackup:
    case Verb::kImport:
      return {1, 1};
    case Verb::kDone:
    case Verb::kHelp:
      return {0, 1};
    default:
      return {0, 0};
  }
}

// Stores one option that the verb already accepts; repeating an option overwrites the earlier
// value. A missing value reads as "", so only --color can tell "no value" from an empty one.
Result<void, UsageError> apply_option(Options& options, const Given& given) {
  const std::string& name = given.name;
  const std::string value = given.value.value_or("");
  if (name == "--data-dir") {
    if (value.empty()) return unexpected(usage("usage.dataDirEmpty"));
    options.data_dir = value;
  } else if (name == "--color" || name == "--colour") {
    // Bare "--color" means always.
    if (!given.value || value == "always") {
      options.colour = ColourMode::kAlways;
    } else if (value == "auto") {
      options.colour = ColourMode::kAuto;
    } else if (value == "never") {
      options.colour = ColourMode::kNever;
    } else {
      return unexpected(usage("usage.colour", {{"value", value}}));
    }
  } else if (name == "--window") {
    if (value != "main" && value != "float") return unexpected(usage("usage.window"));
    options.window = value;
  } else if (name == "--events") {
    options.events = true;
  } else if (name == "--minutes") {
    auto minutes = parse_int(value);
    // Only these three lengths are accepted: "15" parses but is still rejected.
    if (!minutes || (*minutes != 10 && *minutes != 30 && *minutes != 60)) {
      return unexpected(usage("usage.minutes"));
    }
    options.minutes = minutes;
  } else if (name == "--pick") {
    auto pick = parse_int(value);
    if (!pick || *pick < 1 || *pick > 2) return unexpected(usage("usage.pick"));
    options.pick = pick;
  } else if (name == "--due") {
    options.due = value;
  } else if (name == "--no-due") {
    options.no_due = true;
  } else if (name == "--title") {
    options.title = value;
  } else if (name == "--important") {
    options.important = true;
  } else if (name == "--normal") {
    // Sets false rather than clearing, so edit sees a change; with "--important --normal" the
    // later one wins.
    options.important = false;
  } else if (name == "--estimate") {
    auto estimate = parse_int(value);
    if (!estimate) return unexpected(usage("usage.estimate"));
    options.estimate = estimate;
  } else if (name == "--no-estimate") {
    options.no_estimate = true;
  } else if (name == "--repeat") {
    // The outer none is the error; "never" arrives as an inner none and is stored as a present
    // value holding none.
    auto rule = parse_repeat_option(value);
    if (!rule) return unexpected(usage("usage.repeat", {{"value", value}}));
    options.repeat = *rule;
  } else if (name == "--force") {
    options.force = true;
  } else if (name == "--merge") {
    options.merge = true;
  } else if (name == "--events") {
    options.events = true;
  }
  return {};
}

// A reference typed shorter than any that `tasks` shows: an empty variable in a script, or
// the number of one of the card's alternatives, which would otherwise pick whichever task's
// id happens to end in that digit.
Result<std::string, UsageError> task_ref(Verb verb, const std::string& typed) {
  // Hyphens do not count toward the length, so "ab-cd" counts as 4.
  const auto length = static_cast<std::size_t>(
      std::count_if(typed.begin(), typed.end(), [](char c) { return c != '-'; }));
  if (length >= kMinRefLength) return typed;
  // Only for done: a bare "1" or "2" gets its own message carrying the pick, instead of the
  // generic too-short one.
  if (verb == Verb::kDone && (typed == "1" || typed == "2")) {
    return unexpected(usage("usage.refPick", {{"pick", typed}}));
  }
  return unexpected(usage("usage.refShort", {{"ref", typed}}));
}

}  // namespace

Result<Options, UsageError> parse_options(const std::vector<std::string>& args) {
  // Runs before any other check; the position is 1-based, so a bad third argument reports "3".
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!is_valid_utf8(args[i])) {
      return unexpected(usage("usage.notUtf8", {{"position", std::to_string(i + 1)}}));
    }
  }

  Options options;
  std::vector<Given> given;
  std::vector<std::string> positional;
  bool help = false, version = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Everything after "--" is positional, even "--help" or a word starting with '-'.
    if (arg == "--") {
      positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        args.end());
      break;
    }
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version" || arg == "-V") {
      version = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      Given option{arg, std::nullopt};
      // Only long options split at '='; "-x=1" stays whole as the name and is later rejected as an
      // option the verb does not take.
      if (auto eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
        option.name = arg.substr(0, eq);
        option.value = arg.substr(eq + 1);
      } else if (takes_value(arg)) {
        if (i + 1 >= args.size()) return unexpected(usage("usage.needsValue", {{"option", arg}}));
        option.value = args[++i];
      }
      // A value given to a flag, such as "--force=yes", is an error; --color is exempt because its
      // value is optional.
      if (option.value && !takes_value(option.name) && option.name != "--color" &&
          option.name != "--colour") {
        return unexpected(usage("usage.noValue", {{"option", option.name}}));
      }
      given.push_back(std::move(option));
    } else {
      positional.push_back(arg);
    }
  }

  const VerbSpec* spec = nullptr;
  if (!positional.empty()) {
    spec = find_verb(positional.front());
    // Under --help or --version an unknown verb is not an error; the spec stays null, so help
    // shows the overview.
    if (spec == nullptr && !help && !version) {
      return unexpected(usage("usage.unknownVerb", {{"verb", positional.front()}}));
    }
  }
  // Version wins when both flags are given.
  if (version) {
    options.verb = Verb::kVersion;
    return options;
  }
  if (help) {
    options.verb = Verb::kHelp;
    // "help --help" leaves the topic empty, which means the overview.
    if (spec != nullptr && spec->verb != Verb::kHelp) options.help_topic = spec->name;
    return options;
  }
  // No positional at all reaches this point.
  if (spec == nullptr) return unexpected(usage("usage.noVerb"));
  options.verb = spec->verb;
  // Drops the verb so that positional[0] is the verb's first argument.
  positional.erase(positional.begin());

  // Checked in the order typed; the first bad option ends parsing.
  for (const Given& option : given) {
    if (!is_global(option.name) && !spec->options.contains(option.name)) {
      return unexpected(
          usage("usage.optionHere", {{"option", option.name}, {"verb", std::string(spec->name)}}));
    }
    KESTRO_TRY(apply_option(options, option));
  }
  // Checked only after all options are applied, so the order in which the two were typed does not
  // matter.
  if (options.estimate && options.no_estimate) {
    return unexpected(
        usage("usage.conflict", {{"first", "--estimate"}, {"second", "--no-estimate"}}));
  }
  if (options.due && options.no_due) {
    return unexpected(usage("usage.conflict", {{"first", "--due"}, {"second", "--no-due"}}));
  }

  // For example, "add a b" has two positionals against a maximum of one, so "b" is reported as
  // extra.
  const auto [least, most] = positional_range(options.verb);
  if (positional.size() < least) {
    // The key is built from the verb name, e.g. "usage.missing.add".
    return unexpected(usage("usage.missing." + std::string(spec->name)));
  }
  if (positional.size() > most) {
    return unexpected(usage("usage.extra", {{"argument", positional[most]}}));
  }
  switch (options.verb) {
    case Verb::kCall:
      options.command = positional[0];
      // With only the command given, args_json keeps its "{}" default.
      if (positional.size() == 2) options.args_json = positional[1];
      break;
    case Verb::kAdd:
      options.title = positional[0];
      break;
    case Verb::kBackup:
    case Verb::kImport:
      options.file = positional[0];
      break;
    case Verb::kRestore:
      // A non-empty argument with any character outside hex digits and hyphens names a file:
      // "backup.json" is a file, "3fa9" is a task. --force applies only to the file form. An empty
      // argument goes to task_ref.
      if (!positional[0].empty() && !looks_like_task_ref(positional[0])) {
        options.file = positional[0];
      } else if (options.force) {
        return unexpected(usage("usage.restoreForce"));
      } else {
        KESTRO_ASSIGN_OR_RETURN(options.ref, task_ref(options.verb, positional[0]));
      }
      break;
    // The topic must itself be a verb; "help help" leaves the topic empty.
    case Verb::kHelp:
      if (!positional.empty()) {
        const VerbSpec* topic = find_verb(positional[0]);
        if (topic == nullptr) {
          return unexpected(usage("usage.unknownVerb", {{"verb", positional[0]}}));
        }
        if (topic->verb != Verb::kHelp) options.help_topic = topic->name;
      }
      break;
    default:
      // done may come with no argument, which leaves ref empty; every other verb here has either
      // exactly one positional or none.
      if (!positional.empty()) {
        KESTRO_ASSIGN_OR_RETURN(options.ref, task_ref(options.verb, positional[0]));
      }
      break;
  }
  // An optional that holds a value counts as a change, so "--normal" alone, which stores important
  // = false, is enough.
  if (options.verb == Verb::kEdit && !options.title && !options.due && !options.no_due &&
      !options.important && !options.estimate && !options.no_estimate && !options.repeat) {
    return unexpected(usage("usage.editNothing"));
  }
  return options;
}

// Tried in order: "never", the rejected bare word "days", the named kinds from parse_repeat_kind,
// then "N-days".
std::optional<std::optional<RepeatRule>> parse_repeat_option(std::string_view text) {
  using Parsed = std::optional<std::optional<RepeatRule>>;
  if (text == "never") return Parsed(std::optional<RepeatRule>());
  if (text == "days") return std::nullopt;  // the stored word, not an option value
  if (auto kind = parse_repeat_kind(text)) return Parsed(RepeatRule{*kind, std::nullopt});
  constexpr std::string_view kDaysSuffix = "-days";
  if (!text.ends_with(kDaysSuffix)) return std::nullopt;
  const std::string_view count = text.substr(0, text.size() - kDaysSuffix.size());
  // parse_int would accept "-5", so a sign is ruled out here. The three-character limit rejects
  // padded counts such as "0014", and "-days" alone leaves an empty count.
  if (count.empty() || count.size() > 3 || count.front() == '+' || count.front() == '-') {
    return std::nullopt;
  }
  auto days = parse_int(count);
  // For "14-days" the count is "14", which gives kEveryDays with 14; whether 14 is allowed is left
  // to repeat_rule_problem.
  const RepeatRule rule{RepeatKind::kEveryDays, days};
  if (!days || repeat_rule_problem(rule)) return std::nullopt;
  return Parsed(rule);
}

bool looks_like_task_ref(std::string_view argument) {
  // Both hex cases and hyphens; a lone "-" qualifies.
  return !argument.empty() &&
         argument.find_first_not_of("0123456789abcdefABCDEF-") == std::string_view::npos;
}

// Linear search of the table; a verb without an entry gets an empty view.
std::string_view verb_name(Verb verb) {
  for (const VerbSpec& spec : verb_specs()) {
    if (spec.verb == verb) return spec.name;
  }
  return {};
}

std::span<const std::string_view> verb_names() {
  // Filled once from the table; the views point at static string literals, so they stay valid for
  // the life of the program.
  static const std::vector<std::string_view> kNames = [] {
    std::vector<std::string_view> names;
    for (const VerbSpec& spec : verb_specs()) names.push_back(spec.name);
    return names;
  }();
  return kNames;
}

}  // namespace kestro::cli
