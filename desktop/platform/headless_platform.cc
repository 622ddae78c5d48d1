#include "desktop/platform/headless_platform.h"

#include <cmath>
#include <utility>

namespace kestro {

namespace {

std::string flag(bool value) {
  return value ? "true" : "false";
}

std::string rect_text(const Rect& r) {
  return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height);
}

std::int32_t physical(double logical, double scale) {
  return static_cast<std::int32_t>(std::lround(logical * scale));
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() {
  // One ordinary screen with a 40-pixel panel at the bottom.
  monitors_.push_back(Monitor{Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1040}, 1.0, false});
}

// ---- Test controls ------------------------------------------------------------------------

void HeadlessPlatform::fail(const std::string& operation, const std::string& error) {
  std::lock_guard lock(mutex_);
  failures_[operation] = error;
}

void HeadlessPlatform::clear_failures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

std::vector<std::string> HeadlessPlatform::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> HeadlessPlatform::take_calls() {
  std::lock_guard lock(mutex_);
  return std::exchange(calls_, {});
}

std::optional<HeadlessPlatform::Window> HeadlessPlatform::window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

void HeadlessPlatform::set_monitors(std::vector<Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void HeadlessPlatform::set_scale(double scale) {
  std::lock_guard lock(mutex_);
  scale_ = scale;
}

void HeadlessPlatform::set_foreign_foreground(WindowHandle handle, bool covers_monitor) {
  std::lock_guard lock(mutex_);
  foreign_.push_back(handle);
  foreground_ = ForegroundWindow{handle, false, covers_monitor};
}

void HeadlessPlatform::set_shortcut_taken(bool taken) {
  std::lock_guard lock(mutex_);
  shortcut_taken_ = taken;
}

bool HeadlessPlatform::shortcut_registered() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(shortcut_handler_);
}

bool HeadlessPlatform::press_shortcut() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    handler = shortcut_handler_;
  }
  if (!handler) return false;
  handler();
  return true;
}

void HeadlessPlatform::set_notifications_blocked(bool blocked) {
  std::lock_guard lock(mutex_);
  notifications_blocked_ = blocked;
}

std::vector<Notification> HeadlessPlatform::notifications() const {
  std::lock_guard lock(mutex_);
  return notifications_;
}

void HeadlessPlatform::set_autostart(bool enabled) {
  std::lock_guard lock(mutex_);
  autostart_ = enabled;
}

void HeadlessPlatform::set_locale(std::string locale) {
  std::lock_guard lock(mutex_);
  locale_ = std::move(locale);
}

void HeadlessPlatform::set_system_dark(std::optional<bool> dark) {
  std::lock_guard lock(mutex_);
  system_dark_ = dark;
}

std::vector<TrayMenuItem> HeadlessPlatform::tray_menu() const {
  std::lock_guard lock(mutex_);
  return tray_menu_;
}

bool HeadlessPlatform::tray_created() const {
  std::lock_guard lock(mutex_);
  return tray_created_;
}

// ---- Helpers --------------------------------------------------------------------------------

std::optional<std::string> HeadlessPlatform::enter(const std::string& operation,
                                                   const std::string& line) {
  calls_.push_back(line);
  auto it = failures_.find(operation);
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

HeadlessPlatform::Window* HeadlessPlatform::find(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

PlatformResult HeadlessPlatform::on_window(const std::string& operation, std::string_view label,
                                           const std::string& detail, void (*change)(Window&, bool),
                                           bool value) {
  std::lock_guard lock(mutex_);
  std::string line = operation + " " + std::string(label);
  if (!detail.empty()) line += " " + detail;
  if (auto error = enter(operation, line)) return unexpected(*error);
  Window* window = find(label);
  if (!window) return unexpected("no window labelled " + std::string(label));
  change(*window, value);
  return {};
}

// ---- Windows ----------------------------------------------------------------------------------

PlatformResult HeadlessPlatform::create_window(const WindowSpec& spec) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("create_window", "create_window " + spec.label)) {
    return unexpected(*error);
  }
  if (find(spec.label)) return unexpected("a window labelled " + spec.label + " already exists");
  Window window;
  window.spec = spec;
  window.handle = next_handle_++;
  window.always_on_top = spec.always_on_top;
  window.focusable = spec.focusable;
  window.scale = scale_;
  window.client = Rect{0, 0, physical(spec.width, scale_), physical(spec.height, scale_)};
  windows_.emplace(spec.label, std::move(window));
  return {};
}

bool HeadlessPlatform::window_exists(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (enter("window_exists", "window_exists " + std::string(label))) return false;
  return find(label) != nullptr;
}

Result<bool, std::string> HeadlessPlatform::window_visible(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("window_visible", "window_visible " + std::string(label))) {
    return unexpected(*error);
  }
  Window* window = find(label);
  if (!window) return unexpected("no window labelled " + std::string(label));
  return window->visible;
}

PlatformResult HeadlessPlatform::show_window(std::string_view label) {
  return on_window(
      "show_window", label, "", [](Window& w, bool) { w.visible = true; }, true);
}

PlatformResult HeadlessPlatform::show_window_without_focus(std::string_view label) {
  return on_window(
      "show_window_without_focus", label, "", [](Window& w, bool) { w.visible = true; }, true);
}

PlatformResult HeadlessPlatform::hide_window(std::string_view label) {
  return on_window(
      "hide_window", label, "", [](Window& w, bool) { w.visible = false; }, false);
}

PlatformResult HeadlessPlatform::unminimize_window(std::string_view label) {
  return on_window(
      "unminimize_window", label, "", [](Window& w, bool) { w.minimized = false; }, false);
}

PlatformResult HeadlessPlatform::focus_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("focus_window", "focus_window " + std::string(label))) {
    return unexpected(*error);
  }
  Window* window = find(label);
  if (!window) return unexpected("no window labelled " + std::string(label));
  foreground_ = ForegroundWindow{window->handle, true, false};
  return {};
}

PlatformResult HeadlessPlatform::close_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("close_window", "close_window " + std::string(label))) {
    return unexpected(*error);
  }
  auto it = windows_.find(label);
  if (it == windows_.end()) return unexpected("no window labelled " + std::string(label));
  if (foreground_ && foreground_->handle == it->second.handle) foreground_.reset();
  windows_.erase(it);
  return {};
}

PlatformResult HeadlessPlatform::set_always_on_top(std::string_view label, bool on_top) {
  return on_window(
      "set_always_on_top", label, flag(on_top), [](Window& w, bool v) { w.always_on_top = v; },
      on_top);
}

PlatformResult HeadlessPlatform::set_focusable(std::string_view label, bool focusable) {
  return on_window(
      "set_focusable", label, flag(focusable), [](Window& w, bool v) { w.focusable = v; },
      focusable);
}

std::optional<Rect> HeadlessPlatform::client_rect(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (enter("client_rect", "client_rect " + std::string(label))) return std::nullopt;
  Window* window = find(label);
  if (!window) return std::nullopt;
  return window->client;
}

PlatformResult HeadlessPlatform::move_to_client_rect(std::string_view label, const Rect& target) {
  std::lock_guard lock(mutex_);
  std::string line = "move_to_client_rect " + std::string(label) + " " + rect_text(target);
  if (auto error = enter("move_to_client_rect", line)) return unexpected(*error);
  Window* window = find(label);
  if (!window) return unexpected("no window labelled " + std::string(label));
  window->client = target;
  return {};
}

PlatformResult HeadlessPlatform::set_size_limits(std::string_view label, const SizeLimits& limits) {
  std::lock_guard lock(mutex_);
  auto number = [](double v) { return std::to_string(std::lround(v)); };
  std::string line = "set_size_limits " + std::string(label) + " " + number(limits.min_width) +
                     " " + number(limits.max_width) + " " + number(limits.min_height) + " " +
                     number(limits.max_height);
  if (auto error = enter("set_size_limits", line)) return unexpected(*error);
  Window* window = find(label);
  if (!window) return unexpected("no window labelled " + std::string(label));
  window->limits = limits;
  return {};
}

std::optional<double> HeadlessPlatform::window_scale(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (enter("window_scale", "window_scale " + std::string(label))) return std::nullopt;
  Window* window = find(label);
  if (!window) return std::nullopt;
  return window->scale;
}

std::optional<WindowHandle> HeadlessPlatform::window_handle(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (enter("window_handle", "window_handle " + std::string(label))) return std::nullopt;
  Window* window = find(label);
  if (!window) return std::nullopt;
  return window->handle;
}

PlatformResult HeadlessPlatform::set_window_dark(std::string_view label, bool dark) {
  return on_window(
      "set_window_dark", label, flag(dark), [](Window& w, bool v) { w.dark = v; }, dark);
}

// ---- Monitors and focus -------------------------------------------------------------------

std::vector<Monitor> HeadlessPlatform::monitors(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (enter("monitors", "monitors " + std::string(label))) return {};
  std::vector<Monitor> result = monitors_;
  for (auto& monitor : result) monitor.current = false;
  if (Window* window = find(label)) {
    // The window is on the monitor that holds the centre of its client area.
    std::int64_t cx = window->client.x + window->client.width / 2;
    std::int64_t cy = window->client.y + window->client.height / 2;
    for (auto& monitor : result) {
      const Rect& b = monitor.bounds;
      if (cx >= b.x && cx < std::int64_t{b.x} + b.width && cy >= b.y &&
          cy < std::int64_t{b.y} + b.height) {
        monitor.current = true;
        break;
      }
    }
  }
  return result;
}

std::optional<ForegroundWindow> HeadlessPlatform::foreground_window() {
  std::lock_guard lock(mutex_);
  if (enter("foreground_window", "foreground_window")) return std::nullopt;
  return foreground_;
}

PlatformResult HeadlessPlatform::set_foreground_window(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  if (auto error =
          enter("set_foreground_window", "set_foreground_window " + std::to_string(handle))) {
    return unexpected(*error);
  }
  for (const auto& [label, window] : windows_) {
    if (window.handle == handle) {
      foreground_ = ForegroundWindow{handle, true, false};
      return {};
    }
  }
  for (WindowHandle foreign : foreign_) {
    if (foreign == handle) {
      foreground_ = ForegroundWindow{handle, false, false};
      return {};
    }
  }
  return unexpected("no window with handle " + std::to_string(handle));
}

bool HeadlessPlatform::handle_exists(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  if (enter("handle_exists", "handle_exists " + std::to_string(handle))) return false;
  for (const auto& [label, window] : windows_) {
    if (window.handle == handle) return true;
  }
  for (WindowHandle foreign : foreign_) {
    if (foreign == handle) return true;
  }
  return false;
}

// ---- Tray, shortcut, notifications, autostart, environment ---------------------------------

PlatformResult HeadlessPlatform::create_tray(const std::string& tooltip,
                                             const std::vector<TrayMenuItem>& items,
                                             TrayHandlers handlers) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("create_tray", "create_tray " + tooltip)) return unexpected(*error);
  tray_created_ = true;
  tray_menu_ = items;
  tray_handlers_ = std::move(handlers);
  return {};
}

PlatformResult HeadlessPlatform::set_tray_menu(const std::vector<TrayMenuItem>& items) {
  std::lock_guard lock(mutex_);
  std::string line = "set_tray_menu";
  for (const auto& item : items) line += " [" + (item.id.empty() ? "-" : item.label) + "]";
  if (auto error = enter("set_tray_menu", line)) return unexpected(*error);
  if (!tray_created_) return unexpected("there is no tray icon");
  tray_menu_ = items;
  return {};
}

bool HeadlessPlatform::register_shortcut(std::function<void()> on_pressed) {
  std::lock_guard lock(mutex_);
  if (enter("register_shortcut", "register_shortcut") || shortcut_taken_) return false;
  shortcut_handler_ = std::move(on_pressed);
  return true;
}

void HeadlessPlatform::unregister_shortcut() {
  std::lock_guard lock(mutex_);
  enter("unregister_shortcut", "unregister_shortcut");
  shortcut_handler_ = nullptr;
}

PlatformResult HeadlessPlatform::show_notification(const Notification& notification) {
  std::lock_guard lock(mutex_);
  if (auto error = enter("show_notification", "show_notification " + notification.title)) {
    return unexpected(*error);
  }
  notifications_.push_back(notification);
  return {};
}

bool HeadlessPlatform::notifications_blocked() {
  std::lock_guard lock(mutex_);
  if (enter("notifications_blocked", "notifications_blocked")) return false;
  return notifications_blocked_;
}

PlatformResult HeadlessPlatform::enable_autostart() {
  std::lock_guard lock(mutex_);
  if (auto error = enter("enable_autostart", "enable_autostart")) return unexpected(*error);
  autostart_ = true;
  return {};
}

PlatformResult HeadlessPlatform::disable_autostart() {
  std::lock_guard lock(mutex_);
  if (auto error = enter("disable_autostart", "disable_autostart")) return unexpected(*error);
  autostart_ = false;
  return {};
}

Result<bool, std::string> HeadlessPlatform::autostart_enabled() {
  std::lock_guard lock(mutex_);
  if (auto error = enter("autostart_enabled", "autostart_enabled")) return unexpected(*error);
  return autostart_;
}

std::string HeadlessPlatform::locale_name() {
  std::lock_guard lock(mutex_);
  if (enter("locale_name", "locale_name")) return "";
  return locale_;
}

std::optional<bool> HeadlessPlatform::system_prefers_dark() {
  std::lock_guard lock(mutex_);
  if (enter("system_prefers_dark", "system_prefers_dark")) return std::nullopt;
  return system_dark_;
}

}  // namespace kestro
