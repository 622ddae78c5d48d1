// AppState: the one shared state of the running program, built once at start-up and shared
// by reference with every command, the background worker and every tray or shortcut action.
//
// The float's own state lives in FloatModel (desktop/float), whose locks come before the store
// lock. The pending view has its own lock and is never held with another. The flags are
// atomics, read and swapped without any lock.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/store/store.h"
#include "desktop/platform/platform.h"
#include "desktop/state/changes.h"

namespace kestro {

class AppState {
 public:
  explicit AppState(Store store) : store_(std::move(store)) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // Runs `op(Store&)` under the store lock and returns what it returns. One store or engine
  // operation per call; never emit events or touch windows inside `op`. Once the data file
  // was removed or replaced under the program, the store is closed and every operation fails
  // with a text that says so, so that no write is acknowledged into a file that is gone.
  template <class Op>
  decltype(auto) with_store(Op&& op) {
    std::lock_guard lock(store_mutex_);
    follow_moved_store();
    return std::forward<Op>(op)(store_);
  }

  // One-shot request for the main window; replaces any earlier value.
  void set_pending_view(std::string view) {
    std::lock_guard lock(pending_view_mutex_);
    pending_view_ = std::move(view);
  }
  // The pending view, leaving it empty.
  std::optional<std::string> take_pending_view() {
    std::lock_guard lock(pending_view_mutex_);
    return std::exchange(pending_view_, std::nullopt);
  }

  // Told of float visibility, float on/off and language changes (the tray listens).
  ChangeListeners changes;

  // The last definite answer about the shortcut: a pending registration leaves the earlier
  // answer in place until the desktop's own answer arrives (so the two never race).
  std::atomic<ShortcutStatus> shortcut_status{ShortcutStatus::kActive};
  // Whether a tray host shows our icon; until the platform tells, assume it does.
  std::atomic<bool> tray_host_present{true};
  // The notice that the program runs on without a tray icon went out in this run.
  std::atomic<bool> hostless_notice_sent{false};

 private:
  // Store lock held.
  void follow_moved_store();

  std::mutex store_mutex_;
  Store store_;
  std::mutex pending_view_mutex_;
  std::optional<std::string> pending_view_;
};

}  // namespace kestro
