// AppRuntime: the one place that builds the running program over a platform backend: the
// shared state, the event delivery, the reminder thread, the services bundle, the command
// dispatcher, the background worker and the short-lived action threads. kestro-cli, the desktop
// program, the tests and the fuzz target all build it here. The runtime owns all of it; the
// platform and any injected sink or notification port belong to the caller and must outlive it.
// Teardown runs in reverse: action threads joined, background worker stopped, dispatcher drained,
// reminder thread drained, store closed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock/clock.h"
#include "core/store/store.h"
#include "desktop/app/action_threads.h"
#include "desktop/app/start_records.h"
#include "desktop/background/worker.h"
#include "desktop/commands/dispatcher.h"
#include "desktop/float/float_model.h"
#include "desktop/notify/notifications.h"
#include "desktop/platform/platform.h"
#include "desktop/state/app_state.h"
#include "desktop/state/events.h"
#include "desktop/state/services.h"

namespace kestro {

struct RuntimeOptions {
  // Holds kestro.db and the notification icon.
  std::filesystem::path data_dir;
  // One reading per command and per background tick.
  std::function<LocalNow()> clock = now_local;
  std::size_t workers = 2;  // none: calls run on the calling thread
  // The float's translucent look; the desktop program asks the platform at start-up.
  bool glass = false;
  // Also receives every event (kestro-cli's --events, tests); events always reach the
  // platform's windows as well.
  EventSink* extra_events = nullptr;
  // Replaces the reminder thread as the services' notification port (tests).
  NotificationPort* notifications = nullptr;
};

class AppRuntime {
 public:
  // Opens the store in `options.data_dir` (created with its parents), reads the float
  // placement and builds everything. Fails with the store's error text.
  static Result<std::unique_ptr<AppRuntime>, std::string> open(Platform& platform,
                                                               RuntimeOptions options);
  // Builds over a store that is open already, after adding the repeating tasks' occurrences
  // that another client's completions left out.
  AppRuntime(Store store, Platform& platform, RuntimeOptions options);
  ~AppRuntime();
  AppRuntime(const AppRuntime&) = delete;
  AppRuntime& operator=(const AppRuntime&) = delete;

  AppState& state() { return state_; }
  FloatModel& float_model() { return float_; }
  AppServices& services() { return services_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  Platform& platform() { return platform_; }
  // The reminder thread (not the services' port when one was injected).
  Notifications& reminders() { return reminders_; }

  // One command as a page of `window` would call it, waiting for the reply.
  Reply call(std::string_view window, std::string_view command, std::string_view args_json = "{}");
  // Runs `action` on a short-lived thread that is joined before the runtime goes away.
  void start_action(std::function<void(AppServices&)> action);
  // Joins the action threads now (at exit, before the state they use is torn down).
  void join_actions() { actions_.join_all(); }
  BackgroundWorker& background() { return background_; }
  // The pages' start records; every event passes through them.
  StartRecords& start_records() { return start_records_; }

 private:
  void catch_up_repeats();

  // Every event goes to the pages of all windows, and to the extra sink when there is one.
  class Events : public EventSink {
   public:
    Events(Platform& platform, StartRecords& records, EventSink* extra)
        : platform_(platform), records_(records), extra_(extra) {}
    void emit(std::string_view event) override;

   private:
    Platform& platform_;
    StartRecords& records_;
    EventSink* extra_;
  };

  Platform& platform_;
  StartRecords start_records_;
  AppState state_;
  FloatModel float_;
  Events events_;
  Notifications reminders_;
  AppServices services_;
  Dispatcher dispatcher_;
  BackgroundWorker background_;
  ActionThreads actions_;
};

}  // namespace kestro
