// Short-lived action threads: each runs one window action for the tray, the shortcut, a
// clicked notification or a second launch, so that it never runs on the event loop thread.
// The owner joins them all before the state they use goes away. Any thread may start one.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace kestro {

class ActionThreads {
 public:
  ActionThreads() = default;
  ~ActionThreads() { join_all(); }
  ActionThreads(const ActionThreads&) = delete;
  ActionThreads& operator=(const ActionThreads&) = delete;

  // Runs `action` on a new thread. After join_all() has begun nothing new starts: an action
  // asked for while the program ends is dropped.
  void start(std::function<void()> action);
  // Waits for every started action; also those that actions start meanwhile.
  void join_all();

 private:
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // Joins the threads that have finished, so that a long-running program keeps none.
  void reap_locked();

  std::mutex mutex_;
  bool closed_ = false;
  std::list<Running> running_;
};

}  // namespace kestro
