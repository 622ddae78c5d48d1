// One run of kestro-cli after its options parsed: the command layer over the data directory
// (the same AppState and dispatcher as the desktop program, over the headless platform), the
// output being gathered, and the verbs that use them. Main thread only; one per process.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "cli/messages.h"
#include "cli/options.h"
#include "cli/render.h"
#include "core/store/store.h"
#include "core/util/json.h"
#include "desktop/app/runtime.h"
#include "desktop/commands/dispatcher.h"
#include "desktop/notify/notifications.h"
#include "desktop/platform/headless_platform.h"
#include "desktop/state/app_state.h"
#include "desktop/state/event_log.h"

namespace kestro::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Everything one command needs: the program as the desktop builds it, over the headless
// platform. The built program goes first (its calls and its reminder thread drain), then the
// event log and the platform it reports to.
struct Runtime {
  Runtime(Store store, const std::filesystem::path& dir)
      : app(std::move(store), platform, options(dir, events)),
        state(app.state()),
        notifications(app.reminders()),
        dispatcher(app.dispatcher()) {}

  static RuntimeOptions options(const std::filesystem::path& dir, EventLog& events) {
    RuntimeOptions built;
    built.data_dir = dir;
    built.workers = 0;  // one command per process: it runs on the main thread
    built.extra_events = &events;
    return built;
  }

  HeadlessPlatform platform;
  EventLog events;
  AppRuntime app;
  AppState& state;
  Notifications& notifications;
  Dispatcher& dispatcher;
};

struct Program {
  std::unique_ptr<Runtime> runtime;
  std::filesystem::path data_dir;
  Style style;
  std::string out;                  // standard output, written once at the end
  std::string err;                  // standard error, written once at the end
  std::vector<std::string> events;  // emitted by this process and already taken from the log

  // The program's own text in the user's language.
  std::string text(std::string_view key, const MessageParams& params = {}) const {
    return message(style.language, key, params);
  }
  // A failed command: one line on standard error (shown through visible()), exit 1.
  int fail(std::string_view error);
  // A usage error found after the store opened (a date that names no day): exit 2.
  int fail_usage(std::string_view error);
  // A command of the command layer, called as the main window's page would.
  Result<Json, std::string> call(std::string_view command, const Json& args = Json::object());
};

// The verbs, one function each; they append to program.out and return the exit status.
int run_now(Program& program, const Options& options);
int run_answer(Program& program, const Options& options);
// The due date `typed` names (YYYY-MM-DD), counted from today, with the words of `language`;
// none when it names no day.
std::optional<std::string> due_date_of(std::string_view typed, std::string_view language);
int run_add(Program& program, const Options& options);
int run_tasks(Program& program);
int run_task_verb(Program& program, const Options& options);  // done REF, reopen, rm, restore
int run_edit(Program& program, const Options& options);
int run_backup(Program& program, const Options& options);
int run_export(Program& program);
int run_import(Program& program, const Options& options);
int run_backups(Program& program);
int run_restore_file(Program& program, const Options& options);
// restore FILE --force where the data file cannot be opened: it is set aside whole in the
// backups folder and FILE takes its place. Runs with no store (program.runtime is empty).
int run_restore_over_unreadable(Program& program, const Options& options,
                                const StoreError& open_error);

}  // namespace kestro::cli
