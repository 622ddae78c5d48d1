#include "desktop/app/runtime.h"

#include <utility>

#include "core/engine/repeat_series.h"
#include "desktop/tray/tray.h"
#include "desktop/windows/main_window.h"

namespace kestro {

void AppRuntime::Events::emit(std::string_view event) {
  records_.event_emitted(event);
  platform_.broadcast_event(event);
  if (extra_) extra_->emit(event);
}

Result<std::unique_ptr<AppRuntime>, std::string> AppRuntime::open(Platform& platform,
                                                                  RuntimeOptions options) {
  auto store = open_store(options.data_dir);
  if (!store) return unexpected(store.error().text());
  return std::make_unique<AppRuntime>(std::move(store).value(), platform, std::move(options));
}

AppRuntime::AppRuntime(Store store, Platform& platform, RuntimeOptions options)
    : platform_(platform),
      state_(std::move(store)),
      float_(options.glass),
      events_(platform, start_records_, options.extra_events),
      // Its thread starts on first use, so an unused reminder service costs nothing.
      reminders_(state_, platform, options.data_dir,
                 [this] { start_action([](AppServices& s) { (void)show_main_window(s); }); }),
      services_{state_,
                float_,
                platform,
                events_,
                options.notifications ? *options.notifications
                                      : static_cast<NotificationPort&>(reminders_),
                std::move(options.clock),
                options.data_dir},
      dispatcher_(services_, options.workers),
      background_(
          services_,
          [this](const Reminder&, std::string title, std::string body) {
            reminders_.post_toast(std::move(title), std::move(body));
          },
          options.data_dir) {
  FloatPlacement placement = state_.with_store([](Store& store) { return read_placement(store); });
  float_.with_placement([&](FloatPlacement& live) { live = std::move(placement); });
  catch_up_repeats();
  follow_state_changes(services_);
}

void AppRuntime::catch_up_repeats() {
  // Another client sharing the file completes repeating tasks without adding the next
  // occurrence; whoever opens the store next adds it. A failure is retried at the next open
  // and must not keep the program from starting.
  const LocalNow clock = services_.clock();
  auto added = state_.with_store([&](Store& store) { return catch_up_series(store, clock); });
  if (added && *added > 0) events_.emit(kEventDataChanged);
}

AppRuntime::~AppRuntime() {
  // Actions use the services; they end before anything else does.
  actions_.join_all();
  background_.stop();
}

Reply AppRuntime::call(std::string_view window, std::string_view command,
                       std::string_view args_json) {
  return dispatcher_.call(window, command, args_json);
}

void AppRuntime::start_action(std::function<void(AppServices&)> action) {
  actions_.start([this, action = std::move(action)] { action(services_); });
}

}  // namespace kestro
