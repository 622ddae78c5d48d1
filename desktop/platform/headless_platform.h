// HeadlessPlatform: the platform seam kept entirely in memory, for tests and kestro-cli.
// Windows are records (visible, on top, focusable, client rectangle, limits, dark flag);
// every call is recorded in order as one line ("show_window_without_focus float"), and any
// operation can be made to fail with a chosen text. Thread-safe; callbacks it stores (tray,
// shortcut, notification click) run only when a test triggers them, on the test's thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/platform/platform.h"

namespace kestro {

class HeadlessPlatform : public Platform {
 public:
  // One window as the headless backend keeps it.
  struct Window {
    WindowSpec spec;
    WindowHandle handle = 0;
    bool visible = false;
    bool minimized = false;
    bool always_on_top = false;
    bool focusable = true;
    std::optional<bool> dark;  // none until set_window_dark
    Rect client;
    std::optional<SizeLimits> limits;
    double scale = 1.0;
  };

  HeadlessPlatform();

  // ---- Test controls -------------------------------------------------------------------
  // Makes every later call of `operation` (the method name, e.g. "create_window") fail with
  // `error`; query operations then answer none / false.
  void fail(const std::string& operation, const std::string& error);
  void clear_failures();
  // The calls made so far, oldest first, and forgetting them.
  std::vector<std::string> calls() const;
  std::vector<std::string> take_calls();
  std::optional<Window> window(const std::string& label) const;
  void set_monitors(std::vector<Monitor> monitors);
  void set_scale(double scale);  // of windows created from now on
  // Makes `handle` a window of another program and brings it to the front.
  void set_foreign_foreground(WindowHandle handle, bool covers_monitor = false);
  void set_shortcut_taken(bool taken);
  bool shortcut_registered() const;
  bool press_shortcut();  // runs the handler; false when none is registered
  void set_notifications_blocked(bool blocked);
  std::vector<Notification> notifications() const;
  void set_autostart(bool enabled);
  void set_locale(std::string locale);
  void set_system_dark(std::optional<bool> dark);
  std::vector<TrayMenuItem> tray_menu() const;
  bool tray_created() const;

  // ---- Platform ------------------------------------------------------------------------
  PlatformResult create_window(const WindowSpec& spec) override;
  bool window_exists(std::string_view label) override;
  Result<bool, std::string> window_visible(std::string_view label) override;
  PlatformResult show_window(std::string_view label) override;
  PlatformResult show_window_without_focus(std::string_view label) override;
  PlatformResult hide_window(std::string_view label) override;
  PlatformResult unminimize_window(std::string_view label) override;
  PlatformResult focus_window(std::string_view label) override;
  PlatformResult close_window(std::string_view label) override;
  PlatformResult set_always_on_top(std::string_view label, bool on_top) override;
  PlatformResult set_focusable(std::string_view label, bool focusable) override;
  std::optional<Rect> client_rect(std::string_view label) override;
  PlatformResult move_to_client_rect(std::string_view label, const Rect& target) override;
  PlatformResult set_size_limits(std::string_view label, const SizeLimits& limits) override;
  std::optional<double> window_scale(std::string_view label) override;
  std::optional<WindowHandle> window_handle(std::string_view label) override;
  PlatformResult set_window_dark(std::string_view label, bool dark) override;
  std::vector<Monitor> monitors(std::string_view label) override;
  std::optional<ForegroundWindow> foreground_window() override;
  PlatformResult set_foreground_window(WindowHandle handle) override;
  bool handle_exists(WindowHandle handle) override;
  PlatformResult create_tray(const std::string& tooltip, const std::vector<TrayMenuItem>& items,
                             TrayHandlers handlers) override;
  PlatformResult set_tray_menu(const std::vector<TrayMenuItem>& items) override;
  bool register_shortcut(std::function<void()> on_pressed) override;
  void unregister_shortcut() override;
  PlatformResult show_notification(const Notification& notification) override;
  bool notifications_blocked() override;
  PlatformResult enable_autostart() override;
  PlatformResult disable_autostart() override;
  Result<bool, std::string> autostart_enabled() override;
  std::string locale_name() override;
  std::optional<bool> system_prefers_dark() override;

 private:
  // Records `line` and answers the injected failure of `operation`, if any. Lock held.
  std::optional<std::string> enter(const std::string& operation, const std::string& line);
  Window* find(std::string_view label);
  PlatformResult on_window(const std::string& operation, std::string_view label,
                           const std::string& detail, void (*change)(Window&, bool), bool value);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::map<std::string, std::string> failures_;
  std::map<std::string, Window, std::less<>> windows_;
  WindowHandle next_handle_ = 1001;
  std::vector<Monitor> monitors_;
  double scale_ = 1.0;
  std::optional<ForegroundWindow> foreground_;
  std::vector<WindowHandle> foreign_;
  bool tray_created_ = false;
  std::vector<TrayMenuItem> tray_menu_;
  TrayHandlers tray_handlers_;
  bool shortcut_taken_ = false;
  std::function<void()> shortcut_handler_;
  bool notifications_blocked_ = false;
  std::vector<Notification> notifications_;
  bool autostart_ = false;
  std::string locale_ = "en_US.UTF-8";
  std::optional<bool> system_dark_;
};

}  // namespace kestro
