/*
 * Answers the GTK shell's listener callbacks and the single-instance channel's requests through
 * the command dispatcher, and holds helpers for the reminder setting and the saved float
 * placement. attach stores the services, platform and dispatcher pointers before setting
 * attached_, which the entry points check before touching them; detach clears it so later calls
 * get an error reply. Page calls and forwarded calls both go through Dispatcher::dispatch and turn
 * its Reply into their own answer form. quit posts the placement save and the loop's end to the
 * GTK main thread once.
 */
#include "desktop/program/desktop_shell.h"

#include <gtk/gtk.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/store/preferences.h"
#include "desktop/app/main_window.h"
#include "desktop/float/float_window.h"
#include "desktop/program/instance_messages.h"

namespace kestro {
namespace {

// A command forwarded by kestro-cli waits this long for its reply.
constexpr std::chrono::seconds kForwardedCallWait{20};

// Wraps an error text as an encoded failed reply for the instance channel.
std::string failure(std::string text) {
  return encode_reply({false, {}, std::move(text)});
}

bool known_event(std::string_view event) {
  return event == kEventDataChanged || event == kEventSettingsChanged || event == kEventOpenView;
}

}  // namespace

bool reminders_enabled(AppState& state) {
  return state.with_store([](Store& store) {
    auto prefs = load_preferences(store);
    // When the preferences cannot be loaded, default-constructed values decide.
    const Preferences values = prefs ? *prefs : Preferences{};
    return values.reminder_morning || values.reminder_evening;
  });
}

void save_placement(AppState& state) {
  state.with_placement([&](FloatPlacement& placement) {
    const std::string text = placement_to_json(placement);
    auto saved =
        state.with_store([&](Store& store) { return set_setting(store, kPlacementSetting, text); });
    // The dirty flag is cleared only after the store accepted the write; on a store error it stays
    // set.
    if (saved) state.placement_dirty.store(false);
  });
}

void DesktopShell::attach(AppServices& services, gtk::GtkPlatform& platform,
                          Dispatcher& dispatcher) {
  services_ = &services;
  platform_ = &platform;
  dispatcher_ = &dispatcher;
  attached_.store(true);
}

void DesktopShell::detach() {
  attached_.store(false);
}

void DesktopShell::on_page_call(std::string label, std::string command, std::string args_json,
                                std::function<void(bool, std::string)> reply) {
  if (!attached_.load()) {
    reply(false, "the program is shutting down");
    return;
  }
  dispatcher_->dispatch(std::move(label), std::move(command), std::move(args_json),
                        [reply = std::move(reply)](Reply answer) {
                          if (answer.ok) {
                            reply(true, std::move(answer.json));
                          } else {
                            reply(false, std::move(answer.error));
                          }
                        });
}

void DesktopShell::on_close_requested(const std::string& label) {
  if (!attached_.load()) return;
  AppServices& services = *services_;
  if (label == kFloatLabel) {
    // Closing the float hides it instead of closing its window.
    hide_float(services);
    return;
  }
  (void)services.platform.close_window(label);
  // The last window went: the program stays in the tray only for its reminders.
  if (!services.platform.window_exists(kMainLabel) &&
      !services.platform.window_exists(kFloatLabel) && !reminders_enabled(services.state)) {
    quit();
  }
}

void DesktopShell::on_moved_or_resized(const std::string&) {
  // The float's placement follows the user's moves through the float module's own handler.
}

void DesktopShell::emit(std::string_view event) {
  if (platform_) platform_->broadcast_event(event);
}

std::string DesktopShell::handle_instance_request(const std::string& text) {
  if (!attached_.load()) return failure("the program is shutting down");
  auto request = decode_request(text);
  if (!request) return failure("unreadable request: " + request.error());
  // A copy, so the detached thread below owns its own services value after this request returns.
  AppServices services = *services_;

  if (auto* launch = std::get_if<LaunchRequest>(&*request)) {
    for (const std::string& arg : launch->args) {
      if (arg == "--quit") {
        quit();
        return encode_reply({true, "null", {}});
      }
    }
    // The main window is shown on a thread of its own so the launch reply goes back at once; its
    // result is dropped.
    std::thread([services]() mutable { (void)show_main_window(services); }).detach();
    return encode_reply({true, "null", {}});
  }

  if (auto* changed = std::get_if<ChangedRequest>(&*request)) {
    for (const std::string& event : changed->events) {
      // Every event is checked before any is emitted, so a request with one unknown event emits
      // none.
      if (!known_event(event)) return failure("unknown event " + event);
    }
    for (const std::string& event : changed->events) emit(event);
    return encode_reply({true, "null", {}});
  }

  const auto& call = std::get<CallRequest>(*request);
  // The promise is shared with the dispatcher's callback, so it stays alive when the wait below
  // times out and the reply comes later.
  auto answer = std::make_shared<std::promise<Reply>>();
  std::future<Reply> result = answer->get_future();
  dispatcher_->dispatch(call.window, call.command, call.args_json,
                        [answer](Reply reply) { answer->set_value(std::move(reply)); });
  // Blocks the channel's thread for up to 20 seconds.
  if (result.wait_for(kForwardedCallWait) != std::future_status::ready) {
    return failure("the desktop program did not answer in time");
  }
  Reply reply = result.get();
  return encode_reply({reply.ok, std::move(reply.json), std::move(reply.error)});
}

void DesktopShell::quit() {
  // exchange lets only the first call post the shutdown; later calls return at once.
  if (quitting_.exchange(true)) return;
  gtk::MainThread::post([this] {
    if (services_) save_placement(services_->state);
    gtk_main_quit();
  });
}

}  // namespace kestro
