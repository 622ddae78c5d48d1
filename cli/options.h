// The command line of kestro-cli, parsed into one plain record before anything is opened, so
// that a usage error never touches the data directory. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/util/result.h"

namespace kestro::cli {

// The verbs, as typed. Contracts for scripts: never rename them.
enum class Verb { kHelp, kCall, kNow, kAdd, kTasks, kDone, kLater, kNotToday };

struct Options {
  Verb verb = Verb::kHelp;
  std::optional<std::string> data_dir;   // --data-dir; none: the per-user default
  std::string window = "main";           // --window, for call
  bool events = false;                   // --events, for call
  std::string command;                   // call: the command name
  std::string args_json = "{}";          // call: the argument object as typed
  std::optional<std::int64_t> minutes;   // now: --minutes 10|30|60
  std::string title;                     // add
  std::optional<std::string> due;        // add: --due as typed (YYYY-MM-DD, today, tomorrow)
  bool important = false;                // add: --important
  std::optional<std::int64_t> estimate;  // add: --estimate MINUTES
};

// The options of `argv` (without the program name). The error is a one-line description for
// standard error, after which the caller prints the usage and exits with 2.
Result<Options, std::string> parse_options(const std::vector<std::string>& args);

// The text of --help.
const char* usage_text();

}  // namespace kestro::cli
