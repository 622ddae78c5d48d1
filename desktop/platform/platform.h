// The platform seam: everything the native side asks of the windowing system (outbound
// operations on Platform) and everything the system tells it (inbound, through the one
// PlatformListener), plus the event loop. Backends: GTK (the product) and headless (tests and
// kestro-cli). Nothing above this header includes a GTK or X11 header.
//
// Threads. The loop thread is the one that calls run(); every listener call arrives on it.
// Outbound operations may be called from any thread: on the loop thread they run at once,
// from any other thread the backend hands them to the loop and waits for the answer. So a
// listener must not block the loop waiting for another thread that makes window calls:
// window actions started by the tray, the shortcut, a notification click or a second launch
// run on a short-lived thread of their own, and page messages are answered later through
// their PageReply (commands run on the dispatcher's workers, never on the loop thread).
//
// Unknown labels. A window operation on a label that has no window fails with "no window
// labelled <label>"; a query answers none (client_rect, window_scale, focus_token), false
// (window_exists) or an error (window_visible); monitors() then marks no monitor current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.h"
#include "desktop/platform/start_record.h"

namespace kestro {

// A failed platform operation carries the backend's own description; the command layer hands
// it to the page unchanged ("the shell's error description").
using PlatformResult = Result<void, std::string>;

// Focus memory: what a backend needs to give the keyboard back to a top-level window, ours
// or another program's (an X11 window id today, an activation token under Wayland later).
// Opaque above the seam: only compared for equality and handed back to the backend that
// made it. Empty names no window.
struct FocusToken {
  std::string value;

  bool empty() const { return value.empty(); }
  bool operator==(const FocusToken&) const = default;
};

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
  FocusToken token;
  bool own = false;             // one of this program's windows
  bool covers_monitor = false;  // full screen: undecorated and covering its whole monitor
};

// One entry of the tray menu; an empty id is a separator.
struct TrayMenuItem {
  std::string id;
  std::string label;
};

// One desktop notification: two text lines and the icon file. A click on it reaches the
// listener with `id`, which the caller chooses (it tells which notification is still live).
struct Notification {
  std::uint64_t id = 0;
  std::string title;
  std::string body;
  std::string icon_path;
};

// The global shortcut's state after a registration. The names are a contract with the
// settings record's unavailable reason.
enum class ShortcutStatus {
  kActive,       // presses reach the listener
  kPending,      // the desktop has not answered yet; the answer comes as shortcut_status_changed
  kTaken,        // another program holds the keys
  kUnsupported,  // this desktop lets no program grab keys (no portal, or it refused us)
};

// Why the desktop will not show our notifications, if it will not. The names are a contract
// with the settings record's blocked reason.
enum class NotificationBlock {
  kNone,       // a notification service takes ours
  kNoService,  // no notification service answers on this desktop
  kRefused,    // a service answers but refuses ours (switched off for us, or it failed them)
};

// Answers one page message exactly once, from any thread and at any later time: resolve with
// the result as JSON text, or reject with the one error text. Copies share one answer; the
// first answer wins and later ones are ignored. When the last copy goes away unanswered, the
// page gets the rejection "no reply", so a page never waits forever.
class PageReply {
 public:
  // `answer(ok, text)` delivers to the page; the backend supplies it. Called at most once.
  using Answer = std::function<void(bool ok, std::string text)>;
  explicit PageReply(Answer answer);

  void resolve(std::string json) const;
  void reject(std::string error) const;
  bool answered() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// Everything that arrives from the system. One listener per backend; every call comes on the
// loop thread and must return quickly (see the threads note at the top).
class PlatformListener {
 public:
  virtual ~PlatformListener() = default;

  // A page of window `label` sent a command with its argument object as JSON text.
  virtual void page_message(std::string_view label, std::string command, std::string args_json,
                            PageReply reply) = 0;
  // The window was moved or resized, by the user or by move_to_client_rect.
  virtual void window_moved(std::string_view label) = 0;
  virtual void window_resized(std::string_view label) = 0;
  // The user asked to close the window (title bar, Alt+F4). True lets it close; false keeps
  // it, and the listener decides what happens instead.
  virtual bool close_requested(std::string_view label) = 0;
  // The window is gone (closed by the user or by close_window); its label is free.
  virtual void window_closed(std::string_view label) = 0;
  // The program is asked to quit: Ctrl+Q in the main window, or SIGTERM, SIGINT or SIGHUP
  // (log-out, `kill`, Ctrl+C in a terminal).
  virtual void quit_requested() = 0;
  // The tray icon was clicked with the left button (on release).
  virtual void tray_clicked() = 0;
  // An item of the tray menu was chosen; `item_id` is a TrayMenuItem id.
  virtual void tray_item_chosen(std::string_view item_id) = 0;
  // The global shortcut (Ctrl+Alt+N) was pressed; releases are not reported.
  virtual void shortcut_pressed() = 0;
  // A registration that register_shortcut answered kPending was settled by the desktop (never
  // kPending here); a later change (the desktop revoked it) arrives the same way.
  virtual void shortcut_status_changed(ShortcutStatus status) = 0;
  // A tray host (a panel that shows tray icons) came or went; also told once after
  // create_tray, as soon as the backend knows. Without a host the tray icon shows nowhere.
  virtual void tray_host_changed(bool present) = 0;
  // The user clicked the body of notification `id` (its default action).
  virtual void notification_clicked(std::uint64_t id) = 0;
  // Another launch of the program handed over its arguments (without the program name).
  virtual void second_launch(std::vector<std::string> args) = 0;
  // Window `label` was created and its page starts loading: the listener may start preparing
  // the page's start record, which the backend then delivers with the page (none: the page
  // asks for everything itself). Must return at once.
  virtual std::shared_ptr<StartRecord> page_loading(std::string_view /*label*/) { return nullptr; }
};

// Whether this process is the program's one instance for the user.
enum class InstanceRole {
  kPrimary,     // no other instance runs; this one goes on
  kHandedOver,  // a running instance received our arguments; this one ends with code 0
  // An instance runs (it holds the claim) but did not take our arguments in time. This one
  // must not run beside it: it tells the user and ends with code 1.
  kUnanswered,
};

// The zoom the web view gives every page at the desktop's font DPI (GNOME's Large Text makes it
// 120, KDE's forced font DPI whatever is set): DPI / 96, left at 1 within 2 % of it as the web
// view does. An unknown DPI (0 or less) is 1.
double page_zoom_for_font_dpi(double dpi);

class Platform {
 public:
  virtual ~Platform() = default;

  // ---- Event loop and inbound ----------------------------------------------------------------
  // Sets the one listener (null: none; inbound events are then dropped and page messages are
  // rejected). Call before run(), from the thread that will run the loop; the listener must
  // outlive the loop.
  virtual void set_listener(PlatformListener* listener) = 0;
  // Runs the event loop on the calling thread until quit(); answers quit's exit code. Tasks
  // posted before run() start in posting order.
  virtual int run() = 0;
  // Any thread. Ends run() with `exit_code` once the task in progress returns; the first code
  // wins. Before run(), run() then returns at once with it.
  virtual void quit(int exit_code) = 0;
  // Any thread. Runs `task` on the loop thread, after the tasks posted before it. Tasks still
  // queued when the loop ends are dropped unrun.
  virtual void post(std::function<void()> task) = 0;

  // ---- Process ----------------------------------------------------------------------------------
  // Claims the single instance for this user. When another instance runs, `args` go to it (it
  // sees them as second_launch) and the answer is kHandedOver; kUnanswered when it holds the
  // claim but does not answer. Fails when the claim cannot be made at all (the caller then
  // ends: it cannot be sure to be the only one). Before run(), on the thread that will run
  // the loop.
  virtual Result<InstanceRole, std::string> claim_instance(
      const std::vector<std::string>& args) = 0;
  // Tells the user that the program cannot start: a modal dialog with `text`, captioned
  // "KESTRO." with the error icon, and the same text on standard error. Returns once the user
  // dismissed it (at once when no display is there). Loop thread, before or instead of run().
  virtual void show_startup_error(std::string_view text) = 0;
  // Whether the screen can show translucent windows (a compositor is running), which the
  // float's glass look needs. Asked once at start-up.
  virtual bool glass_supported() = 0;
  // Delivers event `name` (no payload) to the page of every window; no window: nothing.
  // Never fails towards the caller.
  virtual void broadcast_event(std::string_view name) = 0;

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
  // Window pixels per pixel of our pages: the web view zooms every page by the desktop's text
  // scale (page_zoom_for_font_dpi); 1 when it cannot be read.
  virtual double page_zoom() = 0;
  // The focus token of one of our windows; none while it has no system window (yet).
  virtual std::optional<FocusToken> focus_token(std::string_view label) = 0;
  // Draws the system-drawn parts of the window (title bar, frame) dark or light, and gives it
  // `background_rgb` (0xRRGGBB) where its page has not painted yet, as at creation; a
  // transparent window stays transparent.
  virtual PlatformResult set_window_dark(std::string_view label, bool dark,
                                         std::uint32_t background_rgb) = 0;

  // ---- Monitors and focus ----------------------------------------------------------------
  // In the system's enumeration order; `current` marks the monitor of the window `label`.
  virtual std::vector<Monitor> monitors(std::string_view label) = 0;
  // The window that has the keyboard now; none when the system does not tell.
  virtual std::optional<ForegroundWindow> foreground_window() = 0;
  // Gives the keyboard to the window `token` names; fails when it is gone.
  virtual PlatformResult give_focus(const FocusToken& token) = 0;
  // Whether the window `token` names still exists.
  virtual bool focus_target_exists(const FocusToken& token) = 0;

  // ---- Tray --------------------------------------------------------------------------------
  // Creates the tray icon with its menu; clicks and chosen items reach the listener.
  virtual PlatformResult create_tray(const std::string& tooltip,
                                     const std::vector<TrayMenuItem>& items) = 0;
  // Replaces the whole menu; on failure the old menu stays.
  virtual PlatformResult set_tray_menu(const std::vector<TrayMenuItem>& items) = 0;

  // ---- Global shortcut (Ctrl+Alt+N) ------------------------------------------------------
  // Registers the shortcut with the desktop: an X11 key grab in X11 sessions, the desktop's
  // global-shortcut service in Wayland sessions. Presses reach the listener. Registering again
  // while registered (or pending) keeps one registration. kPending: the answer comes later
  // through the listener, and a registration dropped before then never reports. A desktop
  // that lists the shortcuts of its applications shows `description` beside it.
  virtual ShortcutStatus register_shortcut(std::string_view description) = 0;
  // Not registered is no error.
  virtual void unregister_shortcut() = 0;

  // ---- Notifications -------------------------------------------------------------------------
  virtual PlatformResult show_notification(const Notification& notification) = 0;
  // Whether and why no notification service will show ours. May wait on the system; callers
  // bound the wait themselves.
  virtual NotificationBlock notifications_blocked() = 0;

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
