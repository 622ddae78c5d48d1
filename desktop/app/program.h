// The desktop program above the platform seam: the launch arguments, the start-up steps (single
// instance, store, glass, tray, shortcut, first windows), the listener that routes everything
// the platform reports, and the exit rules. A backend's main() only builds its Platform and
// calls run_program; everything here is the same on every backend.
//
// Threads: run_program runs on the thread that becomes the loop thread. ProgramListener's
// calls arrive there; window actions go to short-lived action threads, commands to the
// dispatcher's workers, so the loop never waits on itself.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/launch_arguments.h"
#include "desktop/app/runtime.h"
#include "desktop/platform/platform.h"

namespace kestro {

// Which windows start-up opens.
struct FirstWindows {
  bool float_window = false;  // ensured hidden; its page shows it when ready
  bool main_window = false;

  bool operator==(const FirstWindows&) const = default;
};
// The float when it is switched on, plus the main window unless this is an autostart launch;
// with the float off, nothing only for an autostart launch while a reminder is on (the
// program then waits in the tray), else the main window.
FirstWindows decide_first_windows(bool float_enabled, bool autostart, bool reminders_enabled);

// Whether the morning or the evening reminder is on; defaults when the preferences cannot be
// read. Takes the store lock.
bool reminders_enabled(AppState& state);

// Routes what the platform reports to the program. Owned by run_program (or a test) beside
// the runtime it serves.
class ProgramListener : public PlatformListener {
 public:
  explicit ProgramListener(AppRuntime& runtime) : runtime_(runtime) {}

  void page_message(std::string_view label, std::string command, std::string args_json,
                    PageReply reply) override;
  void window_moved(std::string_view label) override;
  void window_resized(std::string_view label) override;
  bool close_requested(std::string_view label) override;
  void window_closed(std::string_view label) override;
  void quit_requested() override;
  void tray_clicked() override;
  void tray_item_chosen(std::string_view item_id) override;
  void shortcut_pressed() override;
  void shortcut_status_changed(ShortcutStatus status) override;
  void tray_host_changed(bool present) override;
  void notification_clicked(std::uint64_t id) override;
  void second_launch(std::vector<std::string> args) override;
  std::shared_ptr<StartRecord> page_loading(std::string_view label) override;

 private:
  // An explicit exit: the placement is saved and the loop ends with code 0.
  void quit_program();
  // The program runs on with nothing of it on screen: without a tray host, the user hears
  // (once per run) how to come back and how to quit. Any thread.
  void announce_hidden();

  AppRuntime& runtime_;
};

// What a backend's main() passes besides its platform.
struct ProgramOptions {
  // None: the per-user data folder.
  std::optional<std::filesystem::path> data_dir;
  std::function<LocalNow()> clock = now_local;
  // The background worker's sleep between passes; none: three seconds of real time.
  BackgroundWorker::Sleep background_sleep;
  // Runs once the runtime exists, before the loop (a backend's own wiring, tests).
  std::function<void(AppRuntime&)> on_started;
};

// The whole program on `platform`; answers the process's exit code: 0 after an exit or when
// the arguments were handed to the running instance or asked to quit, 1 when start-up failed
// (the platform's start-up error dialog told the user why), 2 for arguments that do not parse
// (a backend's main() normally refuses them before it opens the display).
int run_program(Platform& platform, const std::vector<std::string>& args,
                ProgramOptions options = {});

}  // namespace kestro
