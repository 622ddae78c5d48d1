// GtkPlatform: the platform seam on GTK 3 + WebKitGTK 4.1 under X11: windows holding web
// views of the built-in page, the page channel (one script message handler per window, so a
// call knows its window), events run as script in every window, the single-instance socket,
// the tray (ayatana) and whether a tray host shows it, the shortcut (keybinder in X11
// sessions, the desktop's GlobalShortcuts portal in Wayland ones), notifications (libnotify),
// the appearance portal's colour scheme, XDG autostart, monitors and the X11 foreground
// window. Each concern has its own source file here, named after it.
// Threads: built on the thread that then calls run(), after gtk_init. Every outbound
// operation may be called from any thread; it runs on the loop thread (waiting at most
// MainThread's bound), except the notification pair, which runs on the caller's thread (the
// reminder thread) so that the windows never wait for the notification service. Listener
// calls arrive on the loop thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/gtk/main_thread.h"
#include "desktop/instance/instance_claim.h"
#include "desktop/platform/platform.h"

typedef struct _WebKitWebView WebKitWebView;

namespace kestro::gtk {

struct GtkPlatformOptions {
  std::filesystem::path data_dir;  // web view data goes to data_dir/webview
  bool automation = false;         // WebDriver may drive the views (test runs only)
  // Print the main window's first frame on screen (the start-up benchmark only).
  bool report_first_paint = false;
};

// A command that kestro-cli hands over through the socket: (window, command, args JSON) to
// (ok, JSON or error text). Runs on the socket's thread.
using ForwardedCall = std::function<std::pair<bool, std::string>(
    const std::string&, const std::string&, const std::string&)>;

class GtkPlatform : public Platform {
 public:
  explicit GtkPlatform(GtkPlatformOptions options);
  ~GtkPlatform() override;
  GtkPlatform(const GtkPlatform&) = delete;
  GtkPlatform& operator=(const GtkPlatform&) = delete;

  // Commands from kestro-cli go here from now on (none: refused). Cleared when the loop ends.
  void set_forwarded_calls(ForwardedCall call);

  // ---- Platform -------------------------------------------------------------------------
  void set_listener(PlatformListener* listener) override;
  int run() override;
  void quit(int exit_code) override;
  void post(std::function<void()> task) override;
  Result<InstanceRole, std::string> claim_instance(const std::vector<std::string>& args) override;
  void show_startup_error(std::string_view text) override;
  bool glass_supported() override;
  void broadcast_event(std::string_view name) override;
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
  double page_zoom() override;
  std::optional<FocusToken> focus_token(std::string_view label) override;
  PlatformResult set_window_dark(std::string_view label, bool dark,
                                 std::uint32_t background_rgb) override;
  std::vector<Monitor> monitors(std::string_view label) override;
  std::optional<ForegroundWindow> foreground_window() override;
  PlatformResult give_focus(const FocusToken& token) override;
  bool focus_target_exists(const FocusToken& token) override;
  PlatformResult create_tray(const std::string& tooltip,
                             const std::vector<TrayMenuItem>& items) override;
  PlatformResult set_tray_menu(const std::vector<TrayMenuItem>& items) override;
  ShortcutStatus register_shortcut(std::string_view description) override;
  void unregister_shortcut() override;
  PlatformResult show_notification(const Notification& notification) override;
  NotificationBlock notifications_blocked() override;
  PlatformResult enable_autostart() override;
  PlatformResult disable_autostart() override;
  Result<bool, std::string> autostart_enabled() override;
  std::string locale_name() override;
  std::optional<bool> system_prefers_dark() override;

  struct Window;      // one window with its web view; loop thread only (windows.h)
  struct Tray;        // tray_icon.h
  struct DesktopBus;  // the session-bus services followed: tray host, portals; loop thread only

  // For the GTK signal handlers (loop thread only).
  PlatformListener* listener() const { return listener_; }
  void close_requested(const std::string& label);
  // The shortcut's keys went down (at X server `time`), and came up.
  void shortcut_press(std::uint32_t time);
  void shortcut_released();
  // The view a WebDriver session drives: the main window's, else any, else null.
  WebKitWebView* automation_view();

 private:
  PlatformResult on_main(std::function<PlatformResult()> work);
  // The window of `label`, or null. Loop thread only.
  Window* find(std::string_view label);
  PlatformResult with_window(std::string_view label, std::function<void(Window&)> work);
  PlatformResult create_on_main(const WindowSpec& spec);
  void destroy_on_main(const std::string& label);
  void create_context();
  // desktop_bus.cc: following the tray host and the colour scheme, and the shortcut portal.
  void start_desktop_bus();
  void stop_desktop_bus();
  void watch_tray_host();
  ShortcutStatus bind_portal_shortcut(const std::string& description);
  void close_portal_shortcut();
  // global_shortcut.cc: stops reading the shortcut's key release.
  void remove_release_filter();
  // notifications.cc: lets go of the notification service.
  void stop_notifications();
  std::string handle_request(const std::string& text);

  const GtkPlatformOptions options_;
  MainThread main_;
  PlatformListener* listener_ = nullptr;
  int exit_code_ = 0;
  bool quit_requested_ = false;  // loop thread only
  bool running_ = false;         // loop thread only
  void* context_ = nullptr;      // WebKitWebContext*, shared by every view
  std::map<std::string, std::unique_ptr<Window>, std::less<>> windows_;
  std::unique_ptr<Tray> tray_;
  bool shortcut_bound_ = false;
  std::unique_ptr<DesktopBus> bus_;
  bool release_filter_ = false;
  bool shortcut_held_ = false;             // loop thread only
  std::uint32_t last_shortcut_press_ = 0;  // loop thread only
  std::mutex notify_mutex_;
  bool notify_ready_ = false;  // under notify_mutex_
  // The notification service answered our last notification with an error of its own.
  std::atomic<bool> notify_refused_{false};
  std::optional<InstanceLock> instance_lock_;
  std::unique_ptr<InstanceServer> instance_server_;
  std::mutex forwarded_mutex_;
  ForwardedCall forwarded_;
};

}  // namespace kestro::gtk
