// The platform seam: everything the native side asks of the windowing system, in one narrow
// interface. Backends: GTK (the product) and headless (tests and kestro-cli). Nothing above
// this header includes a GTK or X11 header.
// Every operation may be called from any thread; a backend marshals to its event loop itself.
// Callbacks (tray, shortcut, notification click) arrive on the backend's own thread and must
// not run window actions there: they start a short-lived thread for that.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.h"

namespace kestro {

// A failed platform operation carries the backend's own description; the command layer hands
// it to the page unchanged ("the shell's error description").
using PlatformResult = Result<void, std::string>;

// An opaque handle of a top-level window, ours or another program's. 0 is never a window.
using WindowHandle = std::uint64_t;

// A rectangle in physical (screen) pixels.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool operator==(const Rect&) const = default;
};

// Everything a new window is built with. Sizes are logical pixels (CSS pixels of the page).
struct WindowSpec {
  std::string label;                // "main" or "float"
  std::string page = "index.html";  // from the built-in assets
  std::string title;
  double width = 0;
  double height = 0;
  double min_width = 0;  // 0: no limit
  double min_height = 0;
  std::uint32_t background_rgb = 0;  // 0xRRGGBB, window and web view
  bool transparent = false;          // glass: window and web view see-through
  bool decorated = true;             // system title bar and frame
  bool resizable = true;
  bool minimizable = true;
  bool maximizable = true;
  bool focusable = true;
  bool always_on_top = false;
  // Windows are always created hidden; their page calls window_ready to be shown.
};

// Size limits in logical pixels; min == max fixes that dimension.
struct SizeLimits {
  double min_width = 0;
  double min_height = 0;
  double max_width = 0;
  double max_height = 0;

  bool operator==(const SizeLimits&) const = default;
};

// One monitor as the system enumerates it.
struct Monitor {
  Rect bounds;     // the whole screen of the monitor
  Rect work_area;  // the screen minus panels and docks
  double scale = 1.0;
  bool current = false;  // the monitor the window asked about is on now
};

// The window that has the keyboard, as far as the system tells.
struct ForegroundWindow {
  WindowHandle handle = 0;
  bool own = false;             // one of this program's windows
  bool covers_monitor = false;  // full screen: undecorated and covering its whole monitor
};

// One entry of the tray menu; an empty id is a separator.
struct TrayMenuItem {
  std::string id;
  std::string label;
};

struct TrayHandlers {
  std::function<void(const std::string& item_id)> on_menu_item;
  std::function<void()> on_left_click;
};

// One desktop notification: two text lines and the icon file; clicking it runs on_activate.
struct Notification {
  std::string title;
  std::string body;
  std::string icon_path;
  std::function<void()> on_activate;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- Windows by label ------------------------------------------------------------------
  // Builds a hidden window. Fails with the backend's text; a label that exists already is a
  // failure too (callers ask window_exists first).
  virtual PlatformResult create_window(const WindowSpec& spec) = 0;
  virtual bool window_exists(std::string_view label) = 0;
  // Whether the window exists and is shown; a failing query is an error, not "hidden".
  virtual Result<bool, std::string> window_visible(std::string_view label) = 0;
  virtual PlatformResult show_window(std::string_view label) = 0;
  // Shows the window without taking the keyboard from the window the user works in.
  virtual PlatformResult show_window_without_focus(std::string_view label) = 0;
  virtual PlatformResult hide_window(std::string_view label) = 0;
  virtual PlatformResult unminimize_window(std::string_view label) = 0;
  virtual PlatformResult focus_window(std::string_view label) = 0;
  // Destroys the window; its label is free afterwards.
  virtual PlatformResult close_window(std::string_view label) = 0;
  virtual PlatformResult set_always_on_top(std::string_view label, bool on_top) = 0;
  virtual PlatformResult set_focusable(std::string_view label, bool focusable) = 0;
  // The client area in screen coordinates; none when it cannot be read.
  virtual std::optional<Rect> client_rect(std::string_view label) = 0;
  // Moves and sizes the window so that its client area lands exactly on `target`, without
  // activating it or changing the stacking order.
  virtual PlatformResult move_to_client_rect(std::string_view label, const Rect& target) = 0;
  virtual PlatformResult set_size_limits(std::string_view label, const SizeLimits& limits) = 0;
  // The monitor scale of the window (DPI / 96); none when it cannot be read.
  virtual std::optional<double> window_scale(std::string_view label) = 0;
  // The system handle of one of our windows; none when it has none (yet).
  virtual std::optional<WindowHandle> window_handle(std::string_view label) = 0;
  // Draws the system-drawn parts of the window (title bar, frame) dark or light.
  virtual PlatformResult set_window_dark(std::string_view label, bool dark) = 0;

  // ---- Monitors and focus ----------------------------------------------------------------
  // In the system's enumeration order; `current` marks the monitor of the window `label`.
  virtual std::vector<Monitor> monitors(std::string_view label) = 0;
  virtual std::optional<ForegroundWindow> foreground_window() = 0;
  virtual PlatformResult set_foreground_window(WindowHandle handle) = 0;
  virtual bool handle_exists(WindowHandle handle) = 0;

  // ---- Tray --------------------------------------------------------------------------------
  virtual PlatformResult create_tray(const std::string& tooltip,
                                     const std::vector<TrayMenuItem>& items,
                                     TrayHandlers handlers) = 0;
  // Replaces the whole menu; on failure the old menu stays.
  virtual PlatformResult set_tray_menu(const std::vector<TrayMenuItem>& items) = 0;

  // ---- Global shortcut (Ctrl+Alt+N) ------------------------------------------------------
  // False when the keys cannot be grabbed (another program holds them).
  virtual bool register_shortcut(std::function<void()> on_pressed) = 0;
  // Not registered is no error.
  virtual void unregister_shortcut() = 0;

  // ---- Notifications -------------------------------------------------------------------------
  virtual PlatformResult show_notification(const Notification& notification) = 0;
  // True when no notification service will show ours. May wait on the system; callers bound
  // the wait themselves.
  virtual bool notifications_blocked() = 0;

  // ---- Start at log-on -------------------------------------------------------------------
  virtual PlatformResult enable_autostart() = 0;
  virtual PlatformResult disable_autostart() = 0;
  virtual Result<bool, std::string> autostart_enabled() = 0;

  // ---- User environment ------------------------------------------------------------------
  // The user's locale name, e.g. "hr_HR.UTF-8"; empty when unknown.
  virtual std::string locale_name() = 0;
  // Whether the system asks for dark windows; none when it cannot be asked.
  virtual std::optional<bool> system_prefers_dark() = 0;
};

}  // namespace kestro
