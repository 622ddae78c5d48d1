// FloatModel: the float's live state, shared by every thread that acts on the float (commands,
// the background worker, tray and shortcut actions, the window's own move events): where it
// sits and how large it is, the window that gets the keyboard back from it, and the flags of
// its moves and visibility. Built once at start-up beside AppState and outliving every user.
//
// Locks, each held for one short operation:
//   geometry lock  ->  placement lock  ->  store lock (AppState)
// and no path takes them the other way. The return-focus slot has its own lock and is never
// held with another, and neither is the expected-geometry lock. The flags are atomics, read and
// swapped without any lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/store/store.h"
#include "desktop/platform/platform.h"
#include "desktop/state/placement.h"

namespace kestro {

class AppState;

class FloatModel {
 public:
  explicit FloatModel(bool glass) : glass_(glass) {}
  FloatModel(const FloatModel&) = delete;
  FloatModel& operator=(const FloatModel&) = delete;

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

  // The window reports our own moves and resizes some time after we make them, and may first
  // report the geometry it is leaving, which must not pass for the user's: the old size would
  // be stored as the new layout's width. Each of our moves notes where the window was and where
  // it goes; for a second, or until the window reports the target, a report of where it was is
  // not the user's. Nor is `constrained`: where the window was, held by the window manager to
  // the new size limits before it carries out the move. Any other report is: the user may be
  // dragging an edge meanwhile, and the page refits the height as the text wraps anew.
  //
  // A switch of layout (`new_layout`) waits for the target alone: on its way from one layout's
  // size to the other's, a slow window manager reports steps that match neither end (the old
  // width clamped, then moved with gravity), and the user does not drag an edge within moments
  // of asking for another layout. Refits asked meanwhile keep that wait.
  void expect_geometry(std::optional<Rect> leaving, const Rect& target,
                       std::chrono::steady_clock::time_point now,
                       std::optional<Rect> constrained = std::nullopt, bool new_layout = false) {
    std::lock_guard lock(expected_mutex_);
    const bool switching = expected_ && expected_->switching && now < expected_->until;
    std::chrono::steady_clock::time_point until = now + std::chrono::seconds(1);
    if (new_layout) {
      until = now + kLayoutSwitchWait;
    } else if (switching) {
      until = expected_->until;
    }
    expected_ = Expected{leaving, constrained, target, until, new_layout || switching};
  }
  bool report_is_users(const Rect& reported, std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(expected_mutex_);
    if (!expected_) return true;
    if (now >= expected_->until) {
      expected_.reset();
      return true;
    }
    if (reported == expected_->target) {
      expected_.reset();
      return false;
    }
    if (expected_->switching) return false;
    return !expected_->on_the_way(reported);
  }

  // Where our last move is taking the window while the window has not got there: it reports
  // where it was, the window manager's constrained step, or the target's place at another size
  // (Openbox may carry out the move and hold the width at the new limits for a moment). A
  // resize asked meanwhile starts from the target; from the geometry the window is leaving it
  // would keep the wrong edges and shift the float by the difference.
  std::optional<Rect> unreached_target(const Rect& reported,
                                       std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(expected_mutex_);
    if (!expected_ || now >= expected_->until || reported == expected_->target) return {};
    const Rect& target = expected_->target;
    if (expected_->on_the_way(reported) || (reported.x == target.x && reported.y == target.y)) {
      return target;
    }
    return {};
  }

  // The height the program last gave the float, and the layout it gave it for. The layout
  // fixes the height (the size limits allow no other), so the user never changes it: a report
  // of another height is the window manager on its way to one of the program's own resizes,
  // or still showing the layout before. Its position and width are not the user's either.
  // Returns whether the layout changed since the last height noted.
  bool note_layout_height(std::string_view mode, std::int32_t height) {
    std::lock_guard lock(expected_mutex_);
    const bool changed = layout_height_ && layout_height_->mode != mode;
    layout_height_ = LayoutHeight{std::string(mode), height};
    return changed;
  }
  // Whether a report of `height` can be the user's while the float shows `mode`.
  bool height_is_users(std::string_view mode, std::int32_t height) {
    std::lock_guard lock(expected_mutex_);
    if (!layout_height_) return true;
    // The layout just changed and its size is not asked for yet: the old layout's height is the
    // old layout's report.
    if (layout_height_->mode != mode) return height != layout_height_->height;
    return height == layout_height_->height;
  }

  // Fixed at start-up: the float uses the translucent look.
  bool glass() const { return glass_; }

  std::atomic<bool> placement_dirty{false};  // the placement must be written back
  std::atomic<bool> stepped_aside{false};    // on-top suspended for a full screen
  std::atomic<bool> moving{false};           // we are moving the float ourselves
  // The float's page shows it when ready unless it was hidden since it was made or last shown.
  std::atomic<bool> show_on_ready{true};
  // Platform::page_zoom as the float's last resize read it, for the readers that do not ask
  // the window system themselves (the window's own move reports, the minute's rescue).
  std::atomic<double> page_zoom{1.0};

 private:
  std::mutex geometry_mutex_;
  std::mutex placement_mutex_;
  FloatPlacement placement_;
  struct Expected {
    std::optional<Rect> leaving;
    std::optional<Rect> constrained;
    Rect target;
    std::chrono::steady_clock::time_point until;
    bool switching;
    // Where the window was, or the window manager's constrained step on the way.
    bool on_the_way(const Rect& reported) const {
      return (leaving && reported == *leaving) || (constrained && reported == *constrained);
    }
  };
  // Long enough for a window manager on a loaded machine, short enough that a window it
  // placed elsewhere than asked is soon the user's again.
  static constexpr std::chrono::seconds kLayoutSwitchWait{3};
  struct LayoutHeight {
    std::string mode;
    std::int32_t height;
  };
  std::mutex expected_mutex_;
  std::optional<Expected> expected_;
  std::optional<LayoutHeight> layout_height_;
  std::mutex return_focus_mutex_;
  std::optional<FocusToken> return_focus_;
  const bool glass_;
};

// The placement stored in "float.placement", or the default when it is missing, cannot be
// read or the store fails. Used once at start-up.
FloatPlacement read_placement(Store& store);
// Writes the placement to "float.placement" and clears the dirty flag; when the write fails
// the flag stays set, so the next attempt tries again. Takes the placement lock, then the
// store lock.
void save_placement(FloatModel& model, AppState& state);

}  // namespace kestro
