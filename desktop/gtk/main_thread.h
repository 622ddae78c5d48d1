// Runs work on the GTK thread from any thread and waits for its result, bounded in time so
// that a thread asking during shutdown (the loop no longer turning) is never stuck. On the
// GTK thread itself the work runs at once. Built on the GTK thread, before the loop runs.
#pragma once

#include <glib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace kestro::gtk {

// The longest a caller waits for the GTK thread before it takes the fallback.
inline constexpr std::chrono::seconds kMainThreadWait{5};

class MainThread {
 public:
  MainThread() : id_(std::this_thread::get_id()) {}

  bool here() const { return std::this_thread::get_id() == id_; }

  // The loop has ended: callers from other threads take their fallback at once.
  void stop() { stopped_.store(true); }
  bool stopped() const { return stopped_.load(); }

  // Queues `work` on the GTK thread without waiting for it.
  static void post(std::function<void()> work) {
    auto* task = new std::function<void()>(std::move(work));
    // An idle source always runs on the loop's thread; g_main_context_invoke would run the
    // work right here when the loop is not turning yet.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  // `work()` on the GTK thread; `fallback` when it did not run within kMainThreadWait.
  template <class R>
  R call(std::function<R()> work, R fallback) const {
    if (here()) return work();
    if (stopped_.load()) return fallback;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
    std::future<R> result = task->get_future();
    post([task] { (*task)(); });
    if (result.wait_for(kMainThreadWait) != std::future_status::ready) return fallback;
    return result.get();
  }

 private:
  const std::thread::id id_;
  std::atomic<bool> stopped_{false};
};

}  // namespace kestro::gtk
