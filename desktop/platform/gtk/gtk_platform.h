// GtkPlatform: the platform seam on GTK 3 + WebKitGTK 4.1 under X11: windows holding web
// views of the built-in page, the page channel (one script message handler per window, so a
// call knows its window), events run as script in every window, the tray (ayatana), the
// shortcut (keybinder), notifications (libnotify), XDG autostart, monitors and the X11
// foreground window.
// Threads: built and destroyed on the GTK thread after gtk_init. Every Platform operation
// may be called from any thread; it runs on the GTK thread (waiting at most
// MainThread's bound). Listener callbacks arrive on the GTK thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/platform/gtk/main_thread.h"
#include "desktop/platform/platform.h"

typedef struct _WebKitWebView WebKitWebView;

namespace kestro::gtk {

// What the GTK side reports upwards; every callback runs on the GTK thread.
class ShellListener {
 public:
  virtual ~ShellListener() = default;
  // One page call. `reply` must be called exactly once, from any thread: ok with the
  // result's JSON text, or not ok with the error text.
  virtual void on_page_call(std::string label, std::string command, std::string args_json,
                            std::function<void(bool ok, std::string text)> reply) = 0;
  // The user asked to close window `label` (title bar, Alt+F4). The window stays open; the
  // listener decides (close_window, hide_window).
  virtual void on_close_requested(const std::string& label) = 0;
  // Window `label` moved or changed size through the user or the window manager.
  virtual void on_moved_or_resized(const std::string& label) = 0;
};

struct GtkPlatformOptions {
  std::string data_dir;     // web view data goes to data_dir/webview
  bool automation = false;  // WebDriver may drive the views (test runs only)
  std::string icon_path;    // the tray and notification icon file
};

class GtkPlatform : public Platform {
 public:
  GtkPlatform(GtkPlatformOptions options, ShellListener& listener);
  ~GtkPlatform() override;
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;

  // ---- Beyond the seam: the page channel's other direction ------------------------------
  // Runs `kestro-event` with `event` as detail in every window. Any thread; never waits.
  void broadcast_event(std::string_view event);
  // Whether the screen is composited (RGBA windows look see-through). GTK thread.
  bool composited() const;
  // The event loop has ended: calls from other threads fail at once from now on.
  void loop_ended() { main_.stop(); }

  // ---- Platform -------------------------------------------------------------------------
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

  struct Window;  // one window with its web view; GTK thread only
  struct Tray;

  // For the GTK signal handlers (GTK thread only).
  void notify_close(const std::string& label);
  void notify_moved(const std::string& label);
  void notify_call(std::string label, std::string command, std::string args_json,
                   std::function<void(bool, std::string)> reply);
  // The view a WebDriver session drives: the main window's, else any, else null.
  WebKitWebView* automation_view();

 private:
  PlatformResult on_main(std::function<PlatformResult()> work);
  // The window of `label`, or null. GTK thread only.
  Window* find(std::string_view label);
  PlatformResult with_window(std::string_view label, std::function<void(Window&)> work);
  PlatformResult create_on_main(const WindowSpec& spec);
  void create_context();

  const GtkPlatformOptions options_;
  ShellListener& listener_;
  MainThread main_;
  void* context_ = nullptr;  // WebKitWebContext*, shared by every view
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  std::unique_ptr<Tray> tray_;
  std::function<void()> shortcut_handler_;
  bool shortcut_bound_ = false;
  bool notify_ready_ = false;
};

}  // namespace kestro::gtk
