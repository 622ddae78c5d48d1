// HeadlessPlatform: the platform seam kept entirely in memory, for tests and kestro-cli.
// Windows are records (visible, on top, focusable, client rectangle, limits, dark flag);
// every call is recorded in order as one line ("show_window_without_focus float"), and any
// operation can be made to fail with a chosen text. Thread-safe. Inbound events reach the
// listener only when a test triggers them (click_tray, send_page_message, ...) or when a
// window call causes them (moves, closes), on the calling thread, with no lock held: the
// test's thread stands in for the loop thread. run() is a real loop over posted tasks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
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
    FocusToken token;
    bool visible = false;
    bool minimized = false;
    bool always_on_top = false;
    bool focusable = true;
    std::optional<bool> dark;          // none until set_window_dark
    std::uint32_t background_rgb = 0;  // from the spec, then set_window_dark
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
  void set_page_zoom(double zoom);
  // Makes `token` a window of another program and brings it to the front.
  void set_foreign_foreground(const FocusToken& token, bool covers_monitor = false);
  // Closes the window of another program: its token no longer exists.
  void close_foreign(const FocusToken& token);
  void set_shortcut_taken(bool taken);
  // What register_shortcut answers from now on (kActive unless taken); with kPending the
  // registration waits for settle_shortcut, as a desktop that asks the user.
  void set_shortcut_answer(ShortcutStatus answer);
  bool shortcut_registered() const;
  void set_notifications_blocked(NotificationBlock blocked);
  std::vector<Notification> notifications() const;
  void set_autostart(bool enabled);
  void set_locale(std::string locale);
  void set_system_dark(std::optional<bool> dark);
  std::vector<TrayMenuItem> tray_menu() const;
  bool tray_created() const;
  void set_glass_supported(bool supported);
  // Makes claim_instance find a running instance (true) or none (false, the default).
  void set_other_instance(bool running);
  // Makes the running instance that claim_instance finds one that never answers.
  void set_other_instance_silent(bool silent);
  // The argument lists that claim_instance handed to the running instance, oldest first.
  std::vector<std::vector<std::string>> handed_over() const;
  std::vector<std::string> startup_errors() const;
  std::vector<std::string> broadcast_events() const;
  // The exit code the loop ends or ended with, none before any quit(). After run() returns,
  // the loop may run again.
  std::optional<int> quit_code() const;
  // Runs the posted tasks queued now, on the calling thread, without a loop.
  void run_posted();

  // ---- Inbound, as the system would deliver it --------------------------------------------
  // The answer a page gets for one message.
  struct PageAnswer {
    bool ok = false;
    std::string text;  // the JSON result, or the error text
  };
  // A page message from window `label`; the future holds the answer once it is given. With
  // no listener the answer is a rejection.
  std::future<PageAnswer> send_page_message(std::string_view label, std::string command,
                                            std::string args_json);
  // The user moves or resizes window `label` to the client rectangle `rect`.
  void user_moves_window(std::string_view label, const Rect& rect);
  // The user asks to close window `label`; it closes when the listener lets it. Answers
  // whether the window is gone.
  bool user_closes_window(std::string_view label);
  // False when there is no tray icon (nothing is delivered then).
  bool click_tray();
  bool choose_tray_item(std::string_view item_id);
  // False when the shortcut is not registered (nothing is delivered then).
  bool press_shortcut();
  // The desktop answers a pending registration: kActive registers it. False when none was
  // pending (nothing is delivered then).
  bool settle_shortcut(ShortcutStatus status);
  // A tray host comes or goes. False without a tray icon (nothing is delivered then).
  bool set_tray_host(bool present);
  // False when no notification with `id` was shown (nothing is delivered then).
  bool click_notification(std::uint64_t id);
  void second_launch(std::vector<std::string> args);
  // The page of window `label` starts loading: the listener's start record for it, if any.
  std::shared_ptr<StartRecord> page_loads(std::string_view label);

  // ---- Platform ------------------------------------------------------------------------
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

 private:
  // Records `line` and answers the injected failure of `operation`, if any. Lock held.
  std::optional<std::string> enter(const std::string& operation, const std::string& line);
  Window* find(std::string_view label);
  bool token_known(const FocusToken& token) const;
  PlatformListener* listener() const;
  PlatformResult on_window(const std::string& operation, std::string_view label,
                           const std::string& detail, void (*change)(Window&, bool), bool value);

  mutable std::mutex mutex_;
  PlatformListener* listener_ = nullptr;
  std::vector<std::string> calls_;
  std::map<std::string, std::string> failures_;
  std::map<std::string, Window, std::less<>> windows_;
  std::uint64_t next_window_ = 1001;
  std::vector<Monitor> monitors_;
  double scale_ = 1.0;
  double page_zoom_ = 1.0;
  std::optional<ForegroundWindow> foreground_;
  std::vector<FocusToken> foreign_;
  bool tray_created_ = false;
  std::vector<TrayMenuItem> tray_menu_;
  ShortcutStatus shortcut_answer_ = ShortcutStatus::kActive;
  bool shortcut_registered_ = false;
  bool shortcut_pending_ = false;
  NotificationBlock notifications_blocked_ = NotificationBlock::kNone;
  bool other_instance_silent_ = false;
  std::vector<Notification> notifications_;
  bool autostart_ = false;
  std::string locale_ = "en_US.UTF-8";
  std::optional<bool> system_dark_;
  bool glass_supported_ = false;
  bool other_instance_ = false;
  std::vector<std::vector<std::string>> handed_over_;
  std::vector<std::string> startup_errors_;
  std::vector<std::string> broadcast_events_;

  // The event loop: its own lock, so that tasks may call any operation.
  mutable std::mutex loop_mutex_;
  std::condition_variable loop_wake_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> quit_code_;       // asked for, not yet returned by run()
  std::optional<int> last_quit_code_;  // what the last run() returned
};

}  // namespace kestro
