// AppState: the one shared state of the running program, built once at start-up and shared
// by reference with every command, the background worker and every tray or shortcut action.
//
// Locks, each held for one short operation. Where two are held together the order is fixed:
//   geometry lock  ->  placement lock  ->  store lock
// and no path takes them the other way. The pending view and the return-focus slot have
// their own locks and are never held with another. The flags are atomics, read and swapped
// without any lock.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/store/store.h"
#include "desktop/platform/platform.h"
#include "desktop/state/changes.h"
#include "desktop/state/placement.h"

namespace kestro {

class AppState {
 public:
  AppState(Store store, FloatPlacement placement, bool glass)
      : store_(std::move(store)), placement_(std::move(placement)), glass_(glass) {}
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

  // Runs `op(FloatPlacement&)` under the placement lock. `op` may take the store lock
  // (placement before store), never the geometry lock.
  template <class Op>
  decltype(auto) with_placement(Op&& op) {
    std::lock_guard lock(placement_mutex_);
    return std::forward<Op>(op)(placement_);
  }
  FloatPlacement placement() {
    std::lock_guard lock(placement_mutex_);
    return placement_;
  }

  // Serialises the float's resize-and-move; taken before the placement lock.
  std::mutex& geometry_mutex() { return geometry_mutex_; }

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

  // The window that gets the keyboard back from the float.
  void set_return_focus(FocusToken token) {
    std::lock_guard lock(return_focus_mutex_);
    return_focus_ = std::move(token);
  }
  // The remembered window, leaving the slot empty.
  std::optional<FocusToken> take_return_focus() {
    std::lock_guard lock(return_focus_mutex_);
    return std::exchange(return_focus_, std::nullopt);
  }

  // Fixed at start-up: the float uses the translucent look.
  bool glass() const { return glass_; }

  // Told of float visibility, float on/off and language changes (the tray listens).
  ChangeListeners changes;

  std::atomic<bool> placement_dirty{false};  // the placement must be written back
  std::atomic<bool> stepped_aside{false};    // float's on-top suspended for a full screen
  // The last definite answer about the shortcut: a pending registration leaves the earlier
  // answer in place until the desktop's own answer arrives (so the two never race).
  std::atomic<ShortcutStatus> shortcut_status{ShortcutStatus::kActive};
  // Whether a tray host shows our icon; until the platform tells, assume it does.
  std::atomic<bool> tray_host_present{true};
  // The notice that the program runs on without a tray icon went out in this run.
  std::atomic<bool> hostless_notice_sent{false};
  std::atomic<bool> moving{false};  // we are moving the float ourselves
  // The float's page shows it when ready unless it was hidden since it was made or last shown.
  std::atomic<bool> float_show_on_ready{true};

 private:
  // Store lock held.
  void follow_moved_store();

  std::mutex store_mutex_;
  Store store_;
  std::mutex placement_mutex_;
  FloatPlacement placement_;
  std::mutex geometry_mutex_;
  std::mutex pending_view_mutex_;
  std::optional<std::string> pending_view_;
  std::mutex return_focus_mutex_;
  std::optional<FocusToken> return_focus_;
  const bool glass_;
};

// The placement stored in "float.placement", or the default when it is missing, cannot be
// read or the store fails. Used once at start-up, before AppState exists.
FloatPlacement read_placement(Store& store);

}  // namespace kestro
