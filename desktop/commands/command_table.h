// All commands in one table: name, the windows whose pages may call it, the events
// emitted after a successful run, and its handler. Command names, window labels and the
// "allow-…" permission identifiers are contracts with the pages: never rename them.
// The table is immutable; handlers run on the dispatcher's workers, one call per handler
// invocation, and hold the store lock for one operation only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "core/util/json.h"
#include "desktop/commands/arguments.h"
#include "desktop/state/services.h"

namespace kestro {

// The windows a command is open to, as bits.
enum WindowBits : std::uint8_t { kMainWindow = 1, kFloatWindow = 2, kBothWindows = 3 };

struct CommandCall {
  AppServices& services;
  std::string_view window;  // label of the calling window
  const Args& args;
};

// Success: the result (JSON null for "no result"). Failure: the one error text.
using CommandResult = Result<OrderedJson, std::string>;
using CommandHandler = CommandResult (*)(CommandCall& call);

struct CommandSpec {
  std::string_view name;
  std::uint8_t windows;
  // Emitted in order by the dispatcher after success. Commands whose events depend on what
  // happened (update_app_settings, float_set_mode) emit their own and list none here.
  std::array<std::string_view, 2> after_success;
  CommandHandler handler;
};

std::span<const CommandSpec> command_table();
// None for an unknown name.
const CommandSpec* find_command(std::string_view name);

// "allow-" + the name with underscores turned into hyphens, e.g. "allow-get-app-settings".
std::string permission_identifier(std::string_view command);

// The permission grants: per window label, the set of "allow-…" identifiers it holds.
// Built once from the table; checked on every call.
class Permissions {
 public:
  static Permissions from_table();
  bool allows(std::string_view window, std::string_view command) const;
  // The identifiers granted to `window`, sorted; empty for an unknown label.
  std::set<std::string> granted(std::string_view window) const;

 private:
  std::map<std::string, std::set<std::string>, std::less<>> grants_;
};

// Handlers, grouped by the files that define them.
namespace handlers {
CommandResult get_today(CommandCall& call);
CommandResult get_tasks(CommandCall& call);
CommandResult add_task(CommandCall& call);
CommandResult update_task(CommandCall& call);
CommandResult complete_task(CommandCall& call);
CommandResult reopen_task(CommandCall& call);
CommandResult delete_task(CommandCall& call);
CommandResult restore_task(CommandCall& call);
CommandResult complete_win(CommandCall& call);
CommandResult reopen_win(CommandCall& call);
CommandResult replace_win(CommandCall& call);
CommandResult respond(CommandCall& call);
CommandResult get_easy_plan(CommandCall& call);
CommandResult apply_easy_day(CommandCall& call);
CommandResult undo_easy_day(CommandCall& call);
CommandResult get_preferences(CommandCall& call);
CommandResult set_preferences(CommandCall& call);

CommandResult open_easy_day(CommandCall& call);
CommandResult take_pending_view(CommandCall& call);
CommandResult send_test_reminder(CommandCall& call);
CommandResult get_app_settings(CommandCall& call);
CommandResult update_app_settings(CommandCall& call);
CommandResult apply_window_theme(CommandCall& call);
CommandResult window_ready(CommandCall& call);
CommandResult open_main(CommandCall& call);
CommandResult float_set_mode(CommandCall& call);
CommandResult float_fit(CommandCall& call);
CommandResult float_hide(CommandCall& call);
CommandResult float_request_input_focus(CommandCall& call);
CommandResult float_release_input_focus(CommandCall& call);
CommandResult quit_app(CommandCall& call);
}  // namespace handlers

}  // namespace kestro
