#include "desktop/background/worker.h"

#include <pthread.h>

#include <cstdio>
#include <system_error>
#include <utility>

#include "core/engine/today.h"
#include "desktop/float/float_window.h"
#include "desktop/i18n/native_language.h"

namespace kestro {

std::optional<std::string> today_fingerprint(AppState& state, const LocalNow& clock) {
  return state.with_store([&](Store& store) -> std::optional<std::string> {
    auto view = get_today(store, clock, std::nullopt);
    if (!view) return std::nullopt;
    return to_json(*view).dump();
  });
}

BackgroundWorker::BackgroundWorker(AppServices& services, PostToast post_toast)
    : services_(services), post_toast_(std::move(post_toast)) {}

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
  fingerprint_ = today_fingerprint(services_.state, services_.clock());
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
  refresh();
}

void BackgroundWorker::remind() {
  const std::vector<Reminder> reminders = evaluate_reminders(services_.state, services_.clock());
  if (!reminders.empty() && post_toast_) {
    const std::string language = resolve_language(services_.state, services_.platform);
    for (const Reminder& reminder : reminders) {
      auto [title, body] = translate_reminder(reminder, language);
      post_toast_(reminder, std::move(title), std::move(body));
    }
  }
}

void BackgroundWorker::refresh() {
  // A fresh reading: the evaluation before may have taken a while.
  std::optional<std::string> now = today_fingerprint(services_.state, services_.clock());
  if (now == fingerprint_) return;
  fingerprint_ = std::move(now);
  services_.events.emit(kEventDataChanged);
}

}  // namespace kestro
