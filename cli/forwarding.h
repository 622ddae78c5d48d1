// The terminal and a running desktop program together: commands that need the desktop are
// handed to the program over its single-instance socket, and after the terminal changed data
// the program is told so that its windows refresh at once. Any thread; each call waits a
// bounded time for the program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/commands/dispatcher.h"
#include "desktop/instance/instance_channel.h"

namespace kestro::cli {

// The running program's reply to the call, or none when no program runs for `data_dir` (the
// program serves the default data folder only)
// and the caller then refuses the command as before. A program that is found but fails to
// answer gives a failed reply with the reason.
std::optional<Reply> forward_to_desktop(const std::filesystem::path& data_dir,
                                        const std::string& window, const std::string& command,
                                        const std::string& args_json);

// Tells a running program about the data and settings events of this process; open-view and
// repeats are dropped. Nothing happens when no program runs; failures are ignored.
void tell_desktop_changed(const std::filesystem::path& data_dir,
                          const std::vector<std::string>& events);

// Whether the desktop program runs on `data_dir`, found by its instance lock. When it does
// not, the lock comes back held, so the program cannot start until the caller drops it.
struct DesktopAway {
  bool running = false;
  std::optional<InstanceLock> held;
};
DesktopAway keep_desktop_away(const std::filesystem::path& data_dir);

}  // namespace kestro::cli
