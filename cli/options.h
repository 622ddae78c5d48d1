// The command line of kestro-cli, parsed into one plain record before anything is opened, so
// that a usage error never touches the data directory. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/repeat_rule.h"
#include "core/util/result.h"

namespace kestro::cli {

// The verbs, as typed (see verb_name). Contracts for scripts: never rename them.
enum class Verb {
  kHelp,
  kVersion,
  kCommands,
  kCall,
  kNow,
  kAdd,
  kTasks,
  kDone,
  kLater,
  kNotToday,
  kReopen,
  kEdit,
  kRemove,
  kRestore,
  kBackup,
  kExport,
  kImport,
  kBackups,
};

enum class ColourMode { kAuto, kAlways, kNever };

struct Options {
  Verb verb = Verb::kHelp;
  std::optional<std::string> data_dir;  // --data-dir; none: the per-user default
  ColourMode colour = ColourMode::kAuto;
  std::string help_topic;  // help: the verb asked about, empty for the overview

  std::string window = "main";   // call: --window
  bool events = false;           // call: --events
  std::string command;           // call: the command name
  std::string args_json = "{}";  // call: the argument object as typed

  std::optional<std::int64_t> minutes;  // now: --minutes 10|30|60
  std::optional<std::int64_t> pick;     // now: --pick 1|2, answer "something else"

  std::string ref;                       // done, reopen, edit, rm, restore: the task reference
  std::optional<std::string> title;      // add: the title; edit: --title
  std::optional<std::string> due;        // add, edit: --due as typed
  bool no_due = false;                   // edit: --no-due
  std::optional<bool> important;         // add: --important; edit: --important / --normal
  std::optional<std::int64_t> estimate;  // add, edit: --estimate MINUTES
  bool no_estimate = false;              // edit: --no-estimate
  // add, edit: --repeat; the inner none is "never".
  std::optional<std::optional<RepeatRule>> repeat;

  // backup: the target file; import: the document; restore: the backup file (a restore
  // argument that could be a task reference is one, and leaves this empty)
  std::string file;
  bool force = false;  // backup: --force, overwrite; restore FILE: --force, replace the data
  bool merge = false;  // import: --merge into data already there
};

// Whether `argument` has the form of a task reference (hex digits and hyphens only), which
// restore takes as a task; anything else names a backup file.
bool looks_like_task_ref(std::string_view argument);

// A usage error: the message key of the program's own catalogue and its parameters (texts
// only), so that the caller can word it in the user's language.
struct UsageError {
  std::string key;
  std::vector<std::pair<std::string, std::string>> params;
};

// The options of `args` (without the program name). Any argument that is not valid UTF-8 is
// a usage error, as is an option the verb does not take.
Result<Options, UsageError> parse_options(const std::vector<std::string>& args);

// The rule that --repeat names: daily, weekdays, weekly, monthly, N-days (N from 2 to 365)
// or never (the inner none); the outer none for anything else.
std::optional<std::optional<RepeatRule>> parse_repeat_option(std::string_view text);

// The verb's name as typed, e.g. "not-today" ("" for the help and version pseudo-verbs).
std::string_view verb_name(Verb verb);
// Every verb a user can type, in the order help lists them.
std::span<const std::string_view> verb_names();

}  // namespace kestro::cli
