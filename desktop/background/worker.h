// The background worker: one thread, "kestro-background". At every minute boundary of the
// services' clock it keeps the float on screen, fires the due reminders and tells the pages to
// refresh when the Today view changed (after midnight, for example). While the float is
// visible it also wakes every three seconds to keep the float above or below full-screen
// windows and to write back a moved placement; with the float hidden it sleeps from one minute
// to the next, and showing the float wakes it at once. An idle program so wakes once a minute
// rather than twenty times.
// Owned by the runtime; it uses the services, which must outlive it. Sleeping is injectable,
// so tests drive the schedule without waiting, or passes one by one (tick, minute).
//
// The minute work is cheap when nothing happened: the store is read only after it changed
// (StoreWatch), and the Today view is built again only when the store changed or the clock
// reached the view's horizon, the first reading at which time alone may change it (a "later"
// running out, a new part of the day, midnight). Between those, building it would give the
// same text, so the comparison stands as made.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/clock/clock.h"
#include "desktop/background/daily_backup.h"
#include "desktop/background/reminders.h"
#include "desktop/background/store_watch.h"
#include "desktop/state/services.h"

namespace kestro {

inline constexpr EpochMs kShortPassMs = 3000;

class BackgroundWorker {
 public:
  // Waits until the services' clock reads `deadline` or the worker is woken (true), or
  // answers false at once when the worker must stop.
  using Sleep = std::function<bool(EpochMs deadline)>;
  // Hands a reminder, translated into title and body, to the notification thread.
  using PostToast =
      std::function<void(const Reminder& reminder, std::string title, std::string body)>;

  // `data_dir` is the folder holding the store, watched for writes; without one the store's
  // change counters are read every minute.
  BackgroundWorker(AppServices& services, PostToast post_toast,
                   std::optional<std::filesystem::path> data_dir = std::nullopt);
  // Stops and joins the thread, when it runs.
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Takes the first fingerprint and starts the thread, which sleeps until each wake (step).
  // Without `sleep`, it waits on a condition that stop() and wake() signal. False when the
  // thread cannot start.
  bool start(Sleep sleep = nullptr);
  // Ends the thread after the pass in progress; the program's exit calls it.
  void stop();
  // Ends the current sleep early so that the schedule is looked at again; a shown float
  // does this by itself.
  void wake();
  // From now on the minute work also keeps the daily backup of the store in `data_dir`
  // (the desktop program's; kestro-cli and most tests leave it off). Before start() only.
  void keep_daily_backups(std::filesystem::path data_dir) {
    daily_backup_.emplace(std::move(data_dir));
  }

  // ---- One step at a time, for the thread and for tests ----------------------------------------
  // The fingerprint the first minute pass compares with; the minute now counts as worked.
  void prime();
  // One wake of the thread: tick(), then minute() when the clock entered a minute not worked
  // yet (one pass however long the sleep was). Answers the instant of the next wake: the next
  // minute boundary, or kShortPassMs from now when that comes first and the float is visible.
  EpochMs step();
  // The short pass: step-aside and placement write-back.
  void tick();
  // The minute work: the time-zone rules read again, float rescue, reminders, the Today
  // fingerprint, the daily backup, in that order.
  void minute();
  // Its parts: the due reminders posted, and data-changed when the Today view changed since
  // the last comparison.
  void remind();
  void refresh();

 private:
  // The store generation the last view was built from, and that view's horizon.
  struct Built {
    std::uint64_t generation = 0;
    TimeHorizon horizon;
  };

  // What stop() and wake() signal; shared with the change listener that wakes on a shown
  // float, which may outlive the worker.
  struct Signal {
    std::mutex mutex;
    std::condition_variable condition;
    bool stopping = false;
    bool woken = false;

    void wake() {
      std::lock_guard lock(mutex);
      woken = true;
      condition.notify_all();
    }
  };

  bool wait(EpochMs deadline);
  EpochMs next_wake(EpochMs now);
  // The fingerprint for `clock` when the store changed or the clock left the last view's
  // horizon (inner none: the view could not be built); none when it cannot have changed.
  std::optional<std::optional<std::string>> fingerprint_if_stale(const LocalNow& clock);

  AppServices& services_;
  const PostToast post_toast_;
  std::optional<EpochMs> worked_minute_;  // the minute (since the epoch) last worked
  std::optional<std::string> fingerprint_;
  StoreWatch watch_;
  TimeZoneFollower zone_;
  ReminderInputs inputs_;
  std::optional<Built> built_;
  std::optional<DailyBackup> daily_backup_;
  // Set while minute() refreshes: the look its reminders took stands for the whole minute.
  bool reuse_look_ = false;

  std::shared_ptr<Signal> signal_ = std::make_shared<Signal>();
  std::thread thread_;
};

}  // namespace kestro
