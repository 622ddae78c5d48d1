/*
 * Places, shows, hides and resizes the float window from the FloatModel's placement, and lends it
 * the keyboard. Each move the code makes is first announced to the model with expect_geometry and
 * bracketed by the moving flag, so that float_moved can tell the window's echoes of those moves
 * from the user's own drags. Size changes go from float_fit or float_set_mode through
 * apply_geometry, which works on a copy of the placement and writes back only x and y. Whoever
 * moves the float takes the geometry lock before the placement lock, and the page zoom read at a
 * resize is kept in the model for float_moved and keep_float_on_screen.
 */
#include "desktop/float/float_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "desktop/state/identity.h"
#include "desktop/state/local_settings.h"
#include "desktop/theme/theme.h"

namespace kestro {

namespace {

// Gap between the default position and the work area's right and bottom edges, in logical pixels
// before the monitor's scale.
constexpr double kMarginLogical = 24;
// float_fit holds page heights to this range; the two bounds are page pixels, so zoom multiplies
// them.
constexpr double kMinFitHeight = 56;
constexpr double kMaxFitHeight = 720;

// Works in 64 bits so that x + width cannot overflow near the 32-bit limits. Rectangles that only
// touch count as 0. For example, {0,0,100,100} and {50,50,100,100} give 50 x 50 = 2500.
std::int64_t overlap_area(const Rect& a, const Rect& b) {
  std::int64_t left = std::max<std::int64_t>(a.x, b.x);
  std::int64_t top = std::max<std::int64_t>(a.y, b.y);
  std::int64_t right =
      std::min<std::int64_t>(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
  std::int64_t bottom =
      std::min<std::int64_t>(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
  if (right <= left || bottom <= top) return 0;
  return (right - left) * (bottom - top);
}

// The monitor holding most of `rect`; on equal overlap the later one. None when no monitor
// overlaps it at all.
const Monitor* best_overlap(const std::vector<Monitor>& monitors, const Rect& rect) {
  const Monitor* best = nullptr;
  std::int64_t best_area = 0;
  for (const auto& monitor : monitors) {
    std::int64_t area = overlap_area(rect, monitor.work_area);
    // The `>=` lets a later monitor with equal overlap win. Requiring area > 0 leaves the result
    // null when nothing overlaps.
    if (area > 0 && area >= best_area) {
      best = &monitor;
      best_area = area;
    }
  }
  return best;
}

// The placement keeps the float's size in its page's pixels, which the web view zooms by the
// desktop's text scale; the window's logical pixels are those times `page_zoom`, so that the
// float keeps its layout at any text scale.
SizeLimits limits_for(const FloatPlacement& placement, double page_zoom) {
  WidthLimits width = mode_width_limits(placement.mode);
  // Minimum and maximum height are the same value, so the window cannot be resized vertically.
  // Daily limits 340..400 at zoom 1.25 become 425..500.
  double height = placement.height() * page_zoom;
  return SizeLimits{width.min * page_zoom, height, width.max * page_zoom, height};
}

// The page zoom now, kept for the readers that run without asking the window system.
double read_page_zoom(AppServices& services) {
  const double zoom = services.platform.page_zoom();
  // float_moved and keep_float_on_screen load this stored value instead of asking the platform.
  services.float_model.page_zoom.store(zoom);
  return zoom;
}

// Moves the float with the moving flag set, so that the window's own move events do not
// write intermediate sizes into the placement.
void move_float(AppServices& services, const Rect& target) {
  // The current rectangle is passed as the one being left, so the window's first report of its old
  // place is not stored as the user's.
  services.float_model.expect_geometry(services.platform.client_rect(kFloatLabel), target,
                                       std::chrono::steady_clock::now());
  services.float_model.moving.store(true);
  (void)services.platform.move_to_client_rect(kFloatLabel, target);
  services.float_model.moving.store(false);
}

// Resizes the float to the mode size of `placement`, keeping the edges nearest the screen's
// edges, and records where it went.
void apply_geometry(AppServices& services, const FloatPlacement& placement) {
  Platform& platform = services.platform;
  // Without both the window and its focus token nothing moves, and the placement keeps its x and
  // y.
  if (!platform.window_exists(kFloatLabel) || !platform.focus_token(kFloatLabel)) return;
  // Held for the whole move and the placement update; the placement lock is taken inside it,
  // keeping the geometry-before-placement order.
  std::lock_guard geometry(services.float_model.geometry_mutex());
  auto client = platform.client_rect(kFloatLabel);
  if (!client) return;
  auto monitors = platform.monitors(kFloatLabel);
  const Monitor* monitor = best_overlap(monitors, *client);
  if (!monitor) return;
  const double zoom = read_page_zoom(services);
  std::int32_t width = to_physical(placement.width() * zoom, monitor->scale);
  std::int32_t height = to_physical(placement.height() * zoom, monitor->scale);
  const Rect& area = monitor->work_area;
  std::int64_t area_centre_x = std::int64_t{area.x} + area.width / 2;
  std::int64_t area_centre_y = std::int64_t{area.y} + area.height / 2;
  const auto now = std::chrono::steady_clock::now();
  // Starts from the unreached target when a previous move is still pending. Starting from the
  // rectangle being left would anchor the wrong edges.
  const Rect from = services.float_model.unreached_target(*client, now).value_or(*client);
  Rect target = from;
  target.width = width;
  target.height = height;
  // A float whose centre lies at or right of the work area's centre keeps its right edge. With
  // from.x = 1500, from.width = 300, a new width of 400 and an area 0..1920 (centre 960), the
  // centre 1650 gives target.x = 1400, so the right edge stays at 1800.
  if (std::int64_t{from.x} + from.width / 2 >= area_centre_x) {
    target.x = from.x + from.width - width;
  }
  if (std::int64_t{from.y} + from.height / 2 >= area_centre_y) {
    target.y = from.y + from.height - height;
  }
  target = clamp_rect(target, area);
  // True when the mode differs from the last noted one. That makes expect_geometry wait up to
  // three seconds for the target alone.
  const bool new_layout = services.float_model.note_layout_height(placement.mode, target.height);
  // Openbox, for one, first holds the window where it is to the new limits (the width
  // clamped, the new height), then carries out the move.
  const WidthLimits limits = mode_width_limits(placement.mode);
  // The window manager's expected intermediate step: the old position, the old width clamped to
  // the new mode's limits, and the new height. A micro float 280 wide switching to daily is
  // expected first at 340.
  Rect constrained = *client;
  constrained.width = std::clamp(client->width, to_physical(limits.min * zoom, monitor->scale),
                                 to_physical(limits.max * zoom, monitor->scale));
  constrained.height = target.height;
  services.float_model.expect_geometry(*client, target, now, constrained, new_layout);
  services.float_model.moving.store(true);
  (void)platform.set_size_limits(kFloatLabel, limits_for(placement, zoom));
  (void)platform.move_to_client_rect(kFloatLabel, target);
  services.float_model.moving.store(false);
  // Only the position is written back. Widths and heights stay as the placement already holds
  // them, and the dirty flag is set after the lock is released.
  services.float_model.with_placement([&](FloatPlacement& live) {
    live.x = target.x;
    live.y = target.y;
  });
  services.float_model.placement_dirty.store(true);
}

}  // namespace

// Any mode other than "daily", including an empty one, gets the micro limits.
WidthLimits mode_width_limits(std::string_view mode) {
  if (mode == "daily") return {340, 400};
  return {240, 300};
}

// 24 logical pixels at scale 1.5 round to 36.
std::int32_t to_physical(double logical, double scale) {
  double value = std::round(logical * scale);
  // The negated comparison also catches NaN, which maps to the minimum.
  if (!(value >= std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

// Width and height shrink first, so max_x is never below area.x and the clamp range stays valid.
// An area {0,0,1920,1040} moves a rect at x 1800 of width 300 to x 1620.
Rect clamp_rect(Rect rect, const Rect& area) {
  rect.width = std::min(rect.width, area.width);
  rect.height = std::min(rect.height, area.height);
  std::int64_t max_x = std::int64_t{area.x} + area.width - rect.width;
  std::int64_t max_y = std::int64_t{area.y} + area.height - rect.height;
  rect.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(rect.x, area.x, max_x));
  rect.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(rect.y, area.y, max_y));
  return rect;
}

std::optional<Rect> choose_placement(std::optional<std::pair<std::int32_t, std::int32_t>> saved,
                                     const std::vector<Monitor>& monitors, double width,
                                     double height) {
  if (saved) {
    const Monitor* winner = nullptr;
    std::int64_t winner_area = 0;
    for (const auto& monitor : monitors) {
      // The size is converted per monitor, because each monitor's scale gives a different physical
      // size at the same saved corner.
      Rect rect{saved->first, saved->second, to_physical(width, monitor.scale),
                to_physical(height, monitor.scale)};
      std::int64_t area = overlap_area(rect, monitor.work_area);
      if (area > 0 && area >= winner_area) {
        winner = &monitor;
        winner_area = area;
      }
    }
    if (winner) {
      Rect rect{saved->first, saved->second, to_physical(width, winner->scale),
                to_physical(height, winner->scale)};
      return clamp_rect(rect, winner->work_area);
    }
  }
  // An empty list leaves no position at all; a saved position with no overlapping monitor falls
  // through to the corner below.
  if (monitors.empty()) return std::nullopt;
  auto current =
      std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.current; });
  const Monitor& monitor = current != monitors.end() ? *current : monitors.front();
  std::int32_t margin = to_physical(kMarginLogical, monitor.scale);
  std::int32_t w = to_physical(width, monitor.scale);
  std::int32_t h = to_physical(height, monitor.scale);
  const Rect& area = monitor.work_area;
  // With area {0,0,1920,1040}, scale 1 and size 280 x 120, this gives x = 1920 - 24 - 280 = 1616
  // and y = 1040 - 120 - 24 = 896.
  std::int64_t x = std::int64_t{area.x} + area.width - margin - w;
  std::int64_t y = std::int64_t{area.y} + area.height - h - margin;
  // Narrowed to 32 bits only after clamping into range; clamp_rect then pulls the rect into the
  // area.
  Rect rect{static_cast<std::int32_t>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX)),
            static_cast<std::int32_t>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX)), w, h};
  return clamp_rect(rect, area);
}

bool float_visible(AppServices& services) {
  // A query that fails gives an empty result and counts as hidden.
  auto visible = services.platform.window_visible(kFloatLabel);
  return visible && *visible;
}

PlatformResult ensure_float(AppServices& services) {
  Platform& platform = services.platform;
  // An existing window is reported as success and left untouched.
  if (platform.window_exists(kFloatLabel)) return {};
  FloatPlacement placement = services.float_model.placement();
  const double zoom = read_page_zoom(services);
  bool on_top = get_bool_setting(services.state, kFloatOnTopSetting);
  bool dark = is_dark(services);
  bool glass = services.float_model.glass();

  WindowSpec spec;
  spec.label = std::string(kFloatLabel);
  spec.title = identity::kFloatWindowTitle;
  spec.width = placement.width() * zoom;
  spec.height = placement.height() * zoom;
  spec.always_on_top = on_top;
  spec.decorated = false;
  spec.resizable = true;
  spec.minimizable = false;
  spec.maximizable = false;
  spec.focusable = false;
  spec.transparent = glass;
  spec.background_rgb = dark ? kDarkBackground : kLightBackground;
  // Set before creation, so the page shows the float when it becomes ready unless hide_float
  // clears the flag first.
  services.float_model.show_on_ready.store(true);
  KESTRO_TRY(platform.create_window(spec));
  (void)platform.set_size_limits(kFloatLabel, limits_for(placement, zoom));

  std::optional<std::pair<std::int32_t, std::int32_t>> saved;
  if (placement.x && placement.y) saved = std::pair(*placement.x, *placement.y);
  // The sizes passed are logical, zoom included; choose_placement applies each monitor's scale.
  auto chosen = choose_placement(saved, platform.monitors(kFloatLabel), placement.width() * zoom,
                                 placement.height() * zoom);
  // Without a focus token the window keeps wherever the platform put it, and the placement's x and
  // y are unchanged.
  if (chosen && platform.focus_token(kFloatLabel)) {
    move_float(services, *chosen);
    services.float_model.with_placement([&](FloatPlacement& live) {
      live.x = chosen->x;
      live.y = chosen->y;
    });
  }
  return {};
}

void show_float(AppServices& services) {
  Platform& platform = services.platform;
  // Showing must not take the keyboard from the window the user works in; where the
  // system hands it over anyway, give it back.
  services.float_model.show_on_ready.store(true);
  // The foreground window is compared before and after the show. If it changed or was lost, the
  // earlier one gets the keyboard back.
  auto before = platform.foreground_window();
  (void)platform.show_window_without_focus(kFloatLabel);
  auto after = platform.foreground_window();
  if (before && (!after || after->token != before->token)) {
    (void)platform.give_focus(before->token);
  }
  services.events.emit(kEventSettingsChanged);
  services.state.changes.notify(StateChange::kFloatShown);
}

void hide_float(AppServices& services) {
  // A page that becomes ready later (a float shown and hidden again while it loads) must not
  // bring it back.
  services.float_model.show_on_ready.store(false);
  (void)services.platform.hide_window(kFloatLabel);
  services.state.changes.notify(StateChange::kFloatHidden);
}

void toggle_float(AppServices& services) {
  if (float_visible(services)) {
    hide_float(services);
    return;
  }
  // Written before the window is ensured, so the setting stays true even when creation fails and
  // nothing is shown.
  write_bool_setting(services.state, kFloatEnabledSetting, true);
  if (ensure_float(services)) show_float(services);
}

void destroy_float(AppServices& services) {
  if (services.platform.window_exists(kFloatLabel)) {
    (void)services.platform.close_window(kFloatLabel);
  }
}

void set_float_on_top(AppServices& services, bool on_top) {
  write_bool_setting(services.state, kFloatOnTopSetting, on_top);
  // Cleared so that step_aside's next exchange compares against the state just applied, not a
  // stale suspension.
  services.float_model.stepped_aside.store(false);
  if (services.platform.window_exists(kFloatLabel)) {
    (void)services.platform.set_always_on_top(kFloatLabel, on_top);
  }
}

void float_fit(AppServices& services, double height) {
  if (!services.platform.window_exists(kFloatLabel)) return;
  // NaN is no height at all; it takes the smallest.
  double fitted = std::isnan(height) ? kMinFitHeight
                                     : std::ceil(std::clamp(height, kMinFitHeight, kMaxFitHeight));
  // The height goes to the current mode's field. A copy is returned so that apply_geometry can
  // take the geometry lock without the placement lock held, since geometry must come first.
  FloatPlacement copy = services.float_model.with_placement([&](FloatPlacement& live) {
    (live.daily() ? live.daily_height : live.micro_height) = fitted;
    return live;
  });
  apply_geometry(services, copy);
}

PlatformResult float_set_mode(AppServices& services, std::string_view mode) {
  // Unknown modes return success with no window created and nothing changed.
  if (mode != "micro" && mode != "daily") return {};
  // The window is made to exist before the mode changes, so apply_geometry has a window to resize.
  KESTRO_TRY(ensure_float(services));
  FloatPlacement copy = services.float_model.with_placement([&](FloatPlacement& live) {
    live.mode = std::string(mode);
    return live;
  });
  services.float_model.placement_dirty.store(true);
  apply_geometry(services, copy);
  services.events.emit(kEventSettingsChanged);
  return {};
}

void float_moved(AppServices& services) {
  auto client = services.platform.client_rect(kFloatLabel);
  if (!client) return;
  // Asked first: a report that arrives during our own move may be the one that ends the wait.
  if (!services.float_model.report_is_users(*client, std::chrono::steady_clock::now())) return;
  if (services.float_model.moving.load()) return;
  // A missing, zero, negative or NaN scale is treated as 1.
  double scale = services.platform.window_scale(kFloatLabel).value_or(1.0);
  if (!(scale > 0)) scale = 1.0;
  bool users = false;
  services.float_model.with_placement([&](FloatPlacement& live) {
    // A height other than the layout's is an echo of the program's own resize, so the whole report
    // is dropped, position included.
    if (!services.float_model.height_is_users(live.mode, client->height)) return;
    users = true;
    WidthLimits limits = mode_width_limits(live.mode);
    const double zoom = services.float_model.page_zoom.load();
    // A daily float 525 physical pixels wide at scale 1.5 and zoom 1 stores 350; the same report
    // in micro is clamped to 300.
    double width = std::round(std::clamp(client->width / scale / zoom, limits.min, limits.max));
    live.x = client->x;
    live.y = client->y;
    (live.daily() ? live.daily_width : live.micro_width) = width;
  });
  if (users) services.float_model.placement_dirty.store(true);
}

void step_aside(AppServices& services) {
  if (!get_bool_setting(services.state, kFloatOnTopSetting) || !float_visible(services)) return;
  auto foreground = services.platform.foreground_window();
  const bool covered = foreground && !foreground->own && foreground->covers_monitor;
  // exchange returns the previous value, so the platform is called only when the covered state
  // changes. From false to true, always-on-top is switched off.
  if (services.float_model.stepped_aside.exchange(covered) != covered) {
    (void)services.platform.set_always_on_top(kFloatLabel, !covered);
  }
}

void keep_float_on_screen(AppServices& services) {
  Platform& platform = services.platform;
  if (!float_visible(services)) return;
  auto client = platform.client_rect(kFloatLabel);
  if (!client) return;
  auto monitors = platform.monitors(kFloatLabel);
  // Any overlap with a monitor's work area leaves the float where it is; an empty monitor list
  // does nothing.
  if (monitors.empty() || best_overlap(monitors, *client)) return;
  FloatPlacement placement = services.float_model.placement();
  const double zoom = services.float_model.page_zoom.load();
  // No saved position is passed, so the rescue always goes to the default corner.
  auto chosen =
      choose_placement(std::nullopt, monitors, placement.width() * zoom, placement.height() * zoom);
  if (!chosen) return;
  {
    std::lock_guard geometry(services.float_model.geometry_mutex());
    move_float(services, *chosen);
    services.float_model.with_placement([&](FloatPlacement& live) {
      live.x = chosen->x;
      live.y = chosen->y;
    });
  }
  services.float_model.placement_dirty.store(true);
}

void request_float_input_focus(AppServices& services) {
  Platform& platform = services.platform;
  if (!platform.window_exists(kFloatLabel)) return;
  auto own = platform.focus_token(kFloatLabel);
  auto foreground = platform.foreground_window();
  // The foreground window is remembered unless it is the float itself. When the float has no
  // token, any foreground window is remembered.
  if (foreground && (!own || foreground->token != *own)) {
    services.float_model.set_return_focus(foreground->token);
  }
  (void)platform.set_focusable(kFloatLabel, true);
  // The window is made focusable before the keyboard is handed to it.
  if (own) (void)platform.give_focus(*own);
  (void)platform.focus_window(kFloatLabel);
}

void release_float_input_focus(AppServices& services, bool return_focus) {
  Platform& platform = services.platform;
  if (!platform.window_exists(kFloatLabel)) return;
  (void)platform.set_focusable(kFloatLabel, false);
  // The slot is emptied even when `return_focus` is false, so a later release cannot restore a
  // stale window.
  auto remembered = services.float_model.take_return_focus();
  if (return_focus && remembered && platform.focus_target_exists(*remembered)) {
    (void)platform.give_focus(*remembered);
  }
}

}  // namespace kestro
