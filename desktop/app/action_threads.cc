/*
 * Runs each action on its own thread, tracked with a shared done flag so that start() can join
 * finished threads under the mutex. join_all() closes further starts and joins in batches.
 */
#include "desktop/app/action_threads.h"

#include <cstdio>
#include <system_error>
#include <utility>

namespace kestro {

void ActionThreads::start(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  reap_locked();
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    // If creating the thread throws, nothing is added to running_ and the action is dropped.
    std::thread thread([action = std::move(action), done] {
      action();
      done->store(true);
    });
    running_.push_back(Running{std::move(thread), std::move(done)});
  } catch (const std::system_error& e) {
    // Window actions report nothing to anyone; a thread that cannot start only loses the click.
    std::fprintf(stderr, "could not start a window action: %s\n", e.what());
  }
}

void ActionThreads::join_all() {
  for (;;) {
    std::list<Running> batch;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      // Joining outside the lock lets a running action call start() without deadlocking on mutex_.
      batch.swap(running_);
    }
    if (batch.empty()) return;
    for (auto& running : batch) running.thread.join();
  }
}

void ActionThreads::reap_locked() {
  for (auto it = running_.begin(); it != running_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace kestro
