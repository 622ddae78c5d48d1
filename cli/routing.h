// Where a command of `call` runs. Most commands run in this process over the data directory;
// those that act on the desktop program's windows, the float, its reminders or its session
// settings mean nothing without that program. This is the one place that decides; when the
// desktop program can take calls over its socket, such commands will be handed to it here.
// Pure; any thread.
#pragma once

#include <string_view>

namespace kestro::cli {

enum class Route {
  kHere,         // run by this process's own command layer
  kDesktopOnly,  // refused: only the desktop program can carry it out
};

// `args_json` is the argument text as given; only update_app_settings looks at it (its
// autostart, floatEnabled and shortcutEnabled members change the running program). Text that
// does not parse runs here, where the command layer reports the argument error.
Route route_call(std::string_view command, std::string_view args_json);

// Whether `command` always needs the desktop program (for the list of commands).
bool desktop_only_command(std::string_view command);

}  // namespace kestro::cli
