// kestro-cli: the terminal front end. It opens the same data directory as the desktop program,
// builds the same AppState and command layer over the headless platform, and runs one command
// per process exactly as a page of the named window would (permission check, decoding, store
// lock, events). Several processes may run at once: SQLite's locking and the store's busy wait
// put their writes one after the other.
//
// Output is gathered and written once at the end, by length; a failed write is an error
// (exit 1) and a reader that went away ends the program quietly, as Unix tools do.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_list.h"
#include "cli/forwarding.h"
#include "cli/output.h"
#include "cli/program.h"
#include "cli/routing.h"
#include "cli/terminal_text.h"
#include "core/store/store.h"
#include "desktop/i18n/translate.h"
#include "desktop/platform/user_locale.h"
#include "desktop/state/identity.h"

namespace kestro::cli {
namespace {

// The user's locale as the desktop backend reads it: LANGUAGE first, then the locale.
std::string environment_locale() {
  return user_locale_name(process_environment);
}

bool set_and_not_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool colour_wanted(ColourMode mode) {
  if (mode != ColourMode::kAuto) return mode == ColourMode::kAlways;
  const char* term = std::getenv("TERM");
  return ::isatty(STDOUT_FILENO) == 1 && !set_and_not_empty("NO_COLOR") &&
         !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

std::string peek_language(const std::optional<std::string>& data_dir) {
  const std::filesystem::path dir =
      data_dir ? std::filesystem::path(*data_dir) : default_data_dir();
  // Read without opening the store, for the texts written before or instead of a command
  // (help, usage errors): no setting leaves it to the locale.
  return resolve_language(peek_setting(dir, "language").value_or("system"), environment_locale());
}

// --data-dir as typed, for the language of a usage error; the options did not parse.
std::optional<std::string> typed_data_dir(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i] == "--data-dir" && i + 1 < args.size()) return args[i + 1];
    if (args[i].starts_with("--data-dir=")) return args[i].substr(11);
  }
  return std::nullopt;
}

std::string usage_line(std::string_view language, std::string_view error) {
  return "kestro-cli: " +
         visible(message(language, "usage.tryHelp", {{"message", std::string(error)}})) + "\n";
}

std::string help_text(std::string_view language, std::string_view topic) {
  const std::string key = "help." + std::string(topic.empty() ? "overview" : topic);
  return message(language, has_message(key) ? key : "help.overview");
}

int run_call(Program& program, const Options& options) {
  if (route_call(options.command, options.args_json) == Route::kDesktopOnly) {
    // A running desktop program carries it out; its own windows see its events.
    auto forwarded =
        forward_to_desktop(program.data_dir, options.window, options.command, options.args_json);
    if (!forwarded) {
      return program.fail(program.text("error.desktopOnly", {{"command", options.command}}));
    }
    if (!forwarded->ok) return program.fail(forwarded->error);
    program.out += json_for_terminal(forwarded->json) + "\n";
    return kExitOk;
  }
  const Reply reply =
      program.runtime->dispatcher.call(options.window, options.command, options.args_json);
  if (!reply.ok) return program.fail(reply.error);
  program.out += json_for_terminal(reply.json) + "\n";
  if (options.events) {
    for (const std::string& event : program.runtime->events.take()) {
      program.out += "event: " + visible(event) + "\n";
      program.events.push_back(event);
    }
  }
  return kExitOk;
}

int run_verb(Program& program, const Options& options) {
  switch (options.verb) {
    case Verb::kCall:
      return run_call(program, options);
    case Verb::kNow:
      return run_now(program, options);
    case Verb::kAdd:
      return run_add(program, options);
    case Verb::kTasks:
      return run_tasks(program);
    case Verb::kDone:
      return options.ref.empty() ? run_answer(program, options) : run_task_verb(program, options);
    case Verb::kLater:
    case Verb::kNotToday:
      return run_answer(program, options);
    case Verb::kRestore:
      return options.file.empty() ? run_task_verb(program, options)
                                  : run_restore_file(program, options);
    case Verb::kReopen:
    case Verb::kRemove:
      return run_task_verb(program, options);
    case Verb::kEdit:
      return run_edit(program, options);
    case Verb::kBackup:
      return run_backup(program, options);
    case Verb::kExport:
      return run_export(program);
    case Verb::kImport:
      return run_import(program, options);
    case Verb::kBackups:
      return run_backups(program);
    default:
      return kExitUsage;
  }
}

// Writes the gathered output and decides the exit status: a write error is a failure even
// after a successful command; a closed pipe ends quietly.
struct Finished {
  int status;
  bool pipe_closed;
};

Finished finish(std::string_view out, std::string_view err, int status, std::string_view language) {
  const WriteOutcome written = write_all(STDOUT_FILENO, out);
  if (written == WriteOutcome::kClosed) return {status, true};
  if (written == WriteOutcome::kFailed) {
    const std::string reason = std::strerror(errno);
    (void)write_all(STDERR_FILENO, err);
    (void)write_all(
        STDERR_FILENO,
        "kestro-cli: " + visible(message(language, "error.write", {{"reason", reason}})) + "\n");
    return {kExitFailure, false};
  }
  (void)write_all(STDERR_FILENO, err);
  return {status, false};
}

// finish for a run that holds no store: a closed pipe ends the process at once.
int finish_now(std::string_view out, std::string_view err, int status, std::string_view language) {
  const Finished done = finish(out, err, status, language);
  if (done.pipe_closed) end_by_broken_pipe();
  return done.status;
}

int run(const std::vector<std::string>& args) {
  ignore_broken_pipes();
  auto usage_failure = [](const std::string& language, std::string_view text) {
    return finish_now("", usage_line(language, text), kExitUsage, language);
  };
  auto parsed = parse_options(args);
  if (!parsed) {
    const std::string language = peek_language(typed_data_dir(args));
    MessageParams params(parsed.error().params.begin(), parsed.error().params.end());
    return usage_failure(language, message(language, parsed.error().key, params));
  }
  const Options& options = *parsed;
  // A date that names no day is a usage error like the others: told before the store is
  // opened, which the first time also creates it.
  if (options.due) {
    const std::string language = peek_language(options.data_dir);
    if (!due_date_of(*options.due, language)) {
      return usage_failure(language, message(language, "usage.date", {{"value", *options.due}}));
    }
  }

  if (options.verb == Verb::kVersion || options.verb == Verb::kHelp ||
      options.verb == Verb::kCommands) {
    // --version is the process floor of the speed benchmark: it reads nothing.
    const std::string language =
        options.verb == Verb::kVersion ? std::string("en") : peek_language(options.data_dir);
    std::string out;
    if (options.verb == Verb::kVersion) {
      out = std::string("kestro-cli ") + identity::kVersion + "\n";
    } else if (options.verb == Verb::kHelp) {
      out = help_text(language, options.help_topic);
    } else {
      out = commands_text(language);
    }
    return finish_now(out, "", kExitOk, language);
  }

  Program program;
  program.data_dir =
      options.data_dir ? std::filesystem::path(*options.data_dir) : default_data_dir();
  auto store = open_store(program.data_dir);
  // The ways back from a data file that cannot be opened need no store of it.
  const bool restoring_file = options.verb == Verb::kRestore && !options.file.empty();
  if (!store && (options.verb == Verb::kBackups || restoring_file)) {
    program.style.colour = colour_wanted(options.colour);
    program.style.language = peek_language(options.data_dir);
    const int status = options.verb == Verb::kBackups
                           ? run_backups(program)
                           : run_restore_over_unreadable(program, options, store.error());
    return finish_now(program.out, program.err, status, program.style.language);
  }
  if (!store) {
    return finish_now("", "kestro-cli: " + visible(store.error().text()) + "\n", kExitFailure,
                      peek_language(options.data_dir));
  }
  program.runtime = std::make_unique<Runtime>(std::move(store).value(), program.data_dir);
  program.runtime->platform.set_locale(environment_locale());
  program.style.colour = colour_wanted(options.colour);
  program.style.language = program.runtime->notifications.language();

  const int status = run_verb(program, options);
  // A running desktop program refreshes its windows now rather than at the next minute.
  for (std::string& event : program.runtime->events.take()) program.events.push_back(event);
  tell_desktop_changed(program.data_dir, program.events);
  const Finished done = finish(program.out, program.err, status, program.style.language);
  // The store closes and the threads end before a closed pipe ends the process.
  program.runtime.reset();
  if (done.pipe_closed) end_by_broken_pipe();
  return done.status;
}

}  // namespace

int Program::fail(std::string_view error) {
  err += visible(error) + "\n";
  return kExitFailure;
}

int Program::fail_usage(std::string_view error) {
  err += usage_line(style.language, error);
  return kExitUsage;
}

Result<Json, std::string> Program::call(std::string_view command, const Json& args) {
  // Arguments may carry stored text (edit sends a title back), which need not be UTF-8.
  Reply reply = runtime->dispatcher.call("main", command,
                                         args.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (!reply.ok) return unexpected(std::move(reply.error));
  return parse_own_json(reply.json);
}

}  // namespace kestro::cli

int main(int argc, char** argv) {
  kestro::configure_store_library();
  std::vector<std::string> args(argv + 1, argv + argc);
  return kestro::cli::run(args);
}
