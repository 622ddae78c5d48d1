// The background worker: one thread, "kestro-background", that wakes every three seconds to
// keep the float above or below full-screen windows and to write back a moved placement, and
// every 20th pass (about once a minute) keeps the float on screen, fires the due reminders and
// tells the pages to refresh when the Today view changed (after midnight, for example).
// Owned by the runtime; it uses the services, which must outlive it. Sleeping is injectable,
// so tests drive passes one by one (tick) without waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "desktop/background/reminders.h"
#include "desktop/state/services.h"

namespace kestro {

inline constexpr std::chrono::milliseconds kTickInterval{3000};
inline constexpr std::uint64_t kTicksPerMinute = 20;

// The JSON text of the Today view for `clock` with no available minutes; none when it cannot
// be built. Takes the store lock.
std::optional<std::string> today_fingerprint(AppState& state, const LocalNow& clock);

class BackgroundWorker {
 public:
  // Waits `interval` and answers true, or answers false at once when the worker must stop.
  using Sleep = std::function<bool(std::chrono::milliseconds interval)>;
  // Hands a reminder, translated into title and body, to the notification thread.
  using PostToast =
      std::function<void(const Reminder& reminder, std::string title, std::string body)>;

  BackgroundWorker(AppServices& services, PostToast post_toast);
  // Stops and joins the thread, when it runs.
  ~BackgroundWorker();
  BackgroundWorker(const BackgroundWorker&) = delete;
  BackgroundWorker& operator=(const BackgroundWorker&) = delete;

  // Takes the first fingerprint and starts the thread, which sleeps before each pass. Without
  // `sleep`, it waits kTickInterval or until stop(). False when the thread cannot start.
  bool start(Sleep sleep = nullptr);
  // Ends the thread after the pass in progress; the program's exit calls it.
  void stop();

  // ---- One step at a time, for the thread and for tests ----------------------------------------
  // The fingerprint the first minute pass compares with.
  void prime();
  // One pass: step-aside, placement write-back and, every kTicksPerMinute-th pass, minute().
  void tick();
  // The minute work: float rescue, reminders, the Today fingerprint, in that order.
  void minute();
  // Its parts: the due reminders posted, and data-changed when the Today view changed since
  // the last comparison.
  void remind();
  void refresh();

 private:
  bool wait(std::chrono::milliseconds interval);

  AppServices& services_;
  const PostToast post_toast_;
  std::uint64_t ticks_ = 0;
  std::optional<std::string> fingerprint_;

  std::mutex stop_mutex_;
  std::condition_variable stop_wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kestro
