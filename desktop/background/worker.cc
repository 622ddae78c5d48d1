#include "desktop/background/worker.h"

#include <pthread.h>

#include <cstdio>
#include <system_error>
#include <utility>

#include "core/engine/today.h"
#include "desktop/float/float_window.h"
#include "desktop/i18n/native_language.h"

namespace kestro {

BackgroundWorker::BackgroundWorker(AppServices& services, PostToast post_toast,
                                   std::optional<std::filesystem::path> data_dir)
    : services_(services), post_toast_(std::move(post_toast)), watch_(data_dir) {}

BackgroundWorker::~BackgroundWorker() {
  stop();
}

bool BackgroundWorker::start(Sleep sleep) {
  if (thread_.joinable()) return true;
  prime();
  if (!sleep) sleep = [this](std::chrono::milliseconds interval) { return wait(interval); };
  try {
    thread_ = std::thread([this, sleep = std::move(sleep)] {
      // Linux keeps thread names to 15 characters.
      pthread_setname_np(pthread_self(), "kestro-bkground");
      while (sleep(kTickInterval)) {
        {
          std::lock_guard lock(stop_mutex_);
          if (stopping_) return;
        }
        tick();
      }
    });
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "could not start the background worker: %s\n", e.what());
    return false;
  }
  return true;
}

void BackgroundWorker::stop() {
  {
    std::lock_guard lock(stop_mutex_);
    stopping_ = true;
  }
  stop_wake_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool BackgroundWorker::wait(std::chrono::milliseconds interval) {
  std::unique_lock lock(stop_mutex_);
  return !stop_wake_.wait_for(lock, interval, [this] { return stopping_; });
}

void BackgroundWorker::prime() {
  view_key_.reset();
  fingerprint_ = fingerprint_if_stale(services_.clock()).value_or(std::nullopt);
}

void BackgroundWorker::tick() {
  step_aside(services_);
  if (services_.state.placement_dirty.load()) save_placement(services_.state);
  if (++ticks_ % kTicksPerMinute != 0) return;
  minute();
}

void BackgroundWorker::minute() {
  keep_float_on_screen(services_);
  remind();
  // One look at the store a minute: whatever the reminders wrote is seen by the next look,
  // and the view built now already reads it.
  reuse_look_ = true;
  refresh();
  reuse_look_ = false;
}

void BackgroundWorker::remind() {
  const LocalNow clock = services_.clock();
  const std::vector<Reminder> reminders = services_.state.with_store([&](Store& store) {
    if (!refresh_inputs(store, watch_.generation(store), inputs_)) return std::vector<Reminder>{};
    return evaluate_reminders(store, clock, inputs_);
  });
  if (!reminders.empty() && post_toast_) {
    const std::string language = resolve_language(services_.state, services_.platform);
    for (const Reminder& reminder : reminders) {
      auto [title, body] = translate_reminder(reminder, language);
      post_toast_(reminder, std::move(title), std::move(body));
    }
  }
}

std::optional<std::optional<std::string>> BackgroundWorker::fingerprint_if_stale(
    const LocalNow& clock) {
  return services_.state.with_store([&](Store& store) -> std::optional<std::optional<std::string>> {
    const std::uint64_t generation =
        reuse_look_ && inputs_.generation ? *inputs_.generation : watch_.generation(store);
    const bool known = refresh_inputs(store, generation, inputs_).has_value();
    const Preferences& prefs = inputs_.prefs;
    const std::string_view part = time_of_day(clock.minute_of_day);
    const std::string_view greeting =
        greeting_key(clock.minute_of_day, prefs.quiet_start_minute, prefs.quiet_end_minute);
    if (known && view_key_ && view_key_->generation == generation &&
        view_key_->today == clock.today && view_key_->time_of_day == part &&
        view_key_->greeting == greeting) {
      return std::nullopt;
    }
    auto view = get_today(store, clock, std::nullopt);
    // A view that could not be built is tried again next minute.
    view_key_.reset();
    if (known && view) view_key_ = ViewKey{generation, clock.today, part, greeting};
    if (!view) return std::optional<std::string>{};
    return to_json(*view).dump();
  });
}

void BackgroundWorker::refresh() {
  // A fresh reading: the evaluation before may have taken a while.
  auto now = fingerprint_if_stale(services_.clock());
  if (!now || *now == fingerprint_) return;
  fingerprint_ = std::move(*now);
  services_.events.emit(kEventDataChanged);
}

}  // namespace kestro
