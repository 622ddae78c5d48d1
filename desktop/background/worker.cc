#include "desktop/background/worker.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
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
  if (!sleep) sleep = [this](EpochMs deadline) { return wait(deadline); };
  // A float shown while the worker sleeps until the next minute needs its short passes now;
  // listening before the thread starts, a float shown in between is not missed.
  services_.state.changes.add([signal = std::weak_ptr<Signal>(signal_)](StateChange change) {
    if (change != StateChange::kFloatShown) return;
    if (auto live = signal.lock()) live->wake();
  });
  try {
    thread_ = std::thread([this, sleep = std::move(sleep)] {
      // Linux keeps thread names to 15 characters.
      pthread_setname_np(pthread_self(), "kestro-bkground");
      EpochMs deadline = next_wake(services_.clock().now);
      while (sleep(deadline)) {
        {
          std::lock_guard lock(signal_->mutex);
          if (signal_->stopping) return;
        }
        deadline = step();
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
    std::lock_guard lock(signal_->mutex);
    signal_->stopping = true;
  }
  signal_->condition.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void BackgroundWorker::wake() {
  signal_->wake();
}

bool BackgroundWorker::wait(EpochMs deadline) {
  // The clock's reading turned into a wait on the steady clock: a wall clock set while
  // sleeping costs at most one early or late wake, after which step() reads it afresh.
  const EpochMs left = std::max<EpochMs>(0, deadline - services_.clock().now);
  std::unique_lock lock(signal_->mutex);
  signal_->condition.wait_for(lock, std::chrono::milliseconds(left),
                              [this] { return signal_->stopping || signal_->woken; });
  signal_->woken = false;
  return !signal_->stopping;
}

void BackgroundWorker::prime() {
  zone_.follow();
  built_.reset();
  const LocalNow clock = services_.clock();
  worked_minute_ = clock.now / kMsPerMinute;
  fingerprint_ = fingerprint_if_stale(clock).value_or(std::nullopt);
}

EpochMs BackgroundWorker::step() {
  tick();
  const EpochMs minute_now = services_.clock().now / kMsPerMinute;
  // A clock set back enters an earlier minute; it is worked as well.
  if (minute_now != worked_minute_) {
    worked_minute_ = minute_now;
    minute();
  }
  return next_wake(services_.clock().now);
}

EpochMs BackgroundWorker::next_wake(EpochMs now) {
  const EpochMs next_minute = (now / kMsPerMinute + 1) * kMsPerMinute;
  if (!float_visible(services_)) return next_minute;
  return std::min(next_minute, now + kShortPassMs);
}

void BackgroundWorker::tick() {
  step_aside(services_);
  if (services_.float_model.placement_dirty.load()) {
    save_placement(services_.float_model, services_.state);
  }
}

void BackgroundWorker::minute() {
  // Everything below reads the clock: a changed zone counts from this minute on.
  zone_.follow();
  keep_float_on_screen(services_);
  remind();
  // One look at the store a minute: whatever the reminders wrote is seen by the next look,
  // and the view built now already reads it.
  reuse_look_ = true;
  refresh();
  reuse_look_ = false;
  if (daily_backup_) daily_backup_->run(services_.clock().today);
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
    if (built_ && built_->generation == generation && built_->horizon.holds(clock)) {
      return std::nullopt;
    }
    // The generation is taken before the build, so a write in between only costs a rebuild.
    // A view that could not be built is tried again next minute.
    auto timed = get_timed_today(store, clock);
    built_.reset();
    if (!timed) return std::optional<std::string>{};
    built_ = Built{generation, std::move(timed->horizon)};
    return to_json(timed->view).dump();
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
