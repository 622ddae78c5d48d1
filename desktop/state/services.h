// AppServices: what every native action works with: the shared state, the float's model, the
// platform seam, the event sink, the notification service and the clock. A bundle of references,
// owned by whoever starts the program (the GTK shell, kestro-cli, a test) and outliving every user.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/clock/clock.h"
#include "desktop/platform/platform.h"
#include "desktop/state/app_state.h"
#include "desktop/state/events.h"

namespace kestro {

class FloatModel;  // desktop/float/float_model.h, above this folder

// Notifications as the command layer and the settings need them. Implemented by the
// notification module; tests may supply their own.
class NotificationPort {
 public:
  virtual ~NotificationPort() = default;
  // Whether and why notifications of this program are blocked; waits at most 2 seconds, and
  // answers kNone when no answer came in time.
  virtual NotificationBlock notifications_blocked() = 0;
  // Posts the test reminder in the native language; never waits for the notification.
  virtual void send_test_reminder() = 0;
};

struct AppServices {
  AppState& state;
  FloatModel& float_model;
  Platform& platform;
  EventSink& events;
  NotificationPort& notifications;
  // One reading per command; now_local in the product, a fixed reading in tests.
  std::function<LocalNow()> clock = now_local;
  // The folder holding the store and its backups, for the settings to show; empty in tests
  // that have none.
  std::filesystem::path data_dir = {};
};

}  // namespace kestro
