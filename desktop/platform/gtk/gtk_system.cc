// GtkPlatform beyond its windows: construction, monitors, the X11 foreground window, tray,
// shortcut, notifications, autostart and the user's environment.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <keybinder.h>
#include <libayatana-appindicator/app-indicator.h>
#include <libnotify/notify.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "desktop/instance/instance_messages.h"
#include "desktop/notify/notifications.h"
#include "desktop/notify/reminder_icon.h"
#include "desktop/platform/gtk/desktop_bus.h"
#include "desktop/platform/gtk/gtk_platform.h"
#include "desktop/platform/gtk/gtk_window.h"
#include "desktop/platform/user_locale.h"
#include "desktop/state/identity.h"

namespace kestro::gtk {

namespace {

constexpr const char* kShortcut = "<Ctrl><Alt>n";
// Auto-repeat sends presses a few dozen milliseconds apart (after a first delay under a
// second); presses further apart are the user's.
constexpr std::uint32_t kShortcutRepeatGapMs = 1000;

GdkFilterReturn on_shortcut_release(GdkXEvent* native, GdkEvent*, gpointer data);
// How long a launch keeps trying to reach an instance that holds the lock but does not answer.
constexpr std::chrono::milliseconds kHandOverPatience{10000};
// How long a notifications_blocked query waits for the notification service.
constexpr int kNotifyQueryMs = 1500;

// ---- X11 properties --------------------------------------------------------------------

Display* x_display() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

// The 32-bit items of property `name` on `window`; empty when absent or unreadable.
std::vector<unsigned long> x_property(Display* display, ::Window window, const char* name,
                                      Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type,
                         &actual_type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    auto* items = reinterpret_cast<unsigned long*>(data);
    out.assign(items, items + count);
  }
  if (data) XFree(data);
  return out;
}

bool has_atom(Display* display, const std::vector<unsigned long>& atoms, const char* name) {
  const Atom wanted = XInternAtom(display, name, False);
  for (unsigned long atom : atoms) {
    if (atom == wanted) return true;
  }
  return false;
}

// Whether `window` (another program's) is a full-screen window: so marked, or undecorated and
// covering its whole monitor.
bool covers_monitor(Display* display, ::Window window) {
  const auto state = x_property(display, window, "_NET_WM_STATE", XA_ATOM);
  if (has_atom(display, state, "_NET_WM_STATE_FULLSCREEN")) return true;
  const auto type = x_property(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  if (has_atom(display, type, "_NET_WM_WINDOW_TYPE_DESKTOP") ||
      has_atom(display, type, "_NET_WM_WINDOW_TYPE_DOCK")) {
    return false;
  }
  // A title bar drawn by the window manager shows as frame extents.
  const auto frame = x_property(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  for (unsigned long edge : frame) {
    if (edge != 0) return false;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  int x = 0;
  int y = 0;
  ::Window child = None;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
  GdkDisplay* gdk_display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display, x + attributes.width / 2,
                                                         y + attributes.height / 2);
  if (!monitor) return false;
  GdkRectangle bounds;
  gdk_monitor_get_geometry(monitor, &bounds);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  return x <= bounds.x * scale && y <= bounds.y * scale &&
         x + attributes.width >= (bounds.x + bounds.width) * scale &&
         y + attributes.height >= (bounds.y + bounds.height) * scale;
}

// The application icon for every window, in each size the program carries built in (rendered
// from the same drawing as the installed icon, so a run from the build folder shows it too).
// None found leaves the window manager's default.
void set_default_window_icon() {
  constexpr const char* kFolder = "/app/kestro/desktop/window-icon/";
  char** names = g_resources_enumerate_children(kFolder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!names) return;
  GList* icons = nullptr;
  for (char** name = names; *name; ++name) {
    const std::string path = std::string(kFolder) + *name;
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(path.c_str(), nullptr)) {
      icons = g_list_append(icons, icon);
    }
  }
  g_strfreev(names);
  if (icons) gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

// Whether `error` says that nobody answers for the notification service (as opposed to a
// service that answered with an error of its own).
bool no_service(const GError* error) {
  if (!error) return false;
  if (error->domain == G_IO_ERROR) return error->code == G_IO_ERROR_TIMED_OUT;
  if (error->domain != G_DBUS_ERROR) return false;
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_DISCONNECTED:
      return true;
    default:
      return false;
  }
}

void write_icon(const std::string& path) {
  const auto bytes = reminder_icon_png();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// ---- Autostart -------------------------------------------------------------------------

std::filesystem::path autostart_file() {
  return std::filesystem::path(g_get_user_config_dir()) / "autostart" /
         (std::string(identity::kIdentifier) + ".desktop");
}

// A desktop-entry Exec argument: quoted, with the characters the format reserves escaped.
std::string exec_quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";
    if (c == '%') {
      out += "%%";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------

struct GtkPlatform::Tray {
  GtkPlatform* owner = nullptr;
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
};

// ---- Event loop and process ----------------------------------------------------------------

void GtkPlatform::set_listener(PlatformListener* listener) {
  listener_ = listener;
}

int GtkPlatform::run() {
  if (!quit_requested_) {
    running_ = true;
    gtk_main();
    running_ = false;
  }
  main_.stop();
  // The runtime behind the forwarded calls goes away once run() returns.
  std::lock_guard lock(forwarded_mutex_);
  forwarded_ = nullptr;
  return exit_code_;
}

void GtkPlatform::quit(int exit_code) {
  auto stop = [this, exit_code] {
    if (quit_requested_) return;
    quit_requested_ = true;
    exit_code_ = exit_code;
    if (running_) gtk_main_quit();
  };
  if (main_.here()) {
    stop();
  } else {
    MainThread::post(stop);
  }
}

void GtkPlatform::post(std::function<void()> task) {
  MainThread::post(std::move(task));
}

void GtkPlatform::set_forwarded_calls(ForwardedCall call) {
  std::lock_guard lock(forwarded_mutex_);
  forwarded_ = std::move(call);
}

Result<InstanceRole, std::string> GtkPlatform::claim_instance(
    const std::vector<std::string>& args) {
  using namespace std::chrono_literals;
  const InstancePaths paths = instance_paths(options_.data_dir);
  const std::string request = encode_request(LaunchRequest{args});
  // Asked to quit: hand it over when an instance runs, else create nothing at all.
  for (const std::string& arg : args) {
    if (arg != "--quit") continue;
    if (send_to_instance(paths.socket, request, 10s)) return InstanceRole::kHandedOver;
    return InstanceRole::kPrimary;
  }
  std::error_code ec;
  std::filesystem::create_directories(paths.lock.parent_path(), ec);
  auto lock = InstanceLock::try_acquire(paths.lock);
  if (!lock) return unexpected(lock.error());
  if (!lock->has_value()) {
    // Another process holds the lock, so it is the instance, even when it does not answer:
    // it may still be starting (not listening yet) or be busy for a moment. Running beside
    // it would make a second primary on the same data, so this launch only ever hands over.
    const auto deadline = std::chrono::steady_clock::now() + kHandOverPatience;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      auto sent = send_to_instance(paths.socket, request,
                                   std::clamp(left, std::chrono::milliseconds(100), 3000ms));
      if (sent) return InstanceRole::kHandedOver;
      if (std::chrono::steady_clock::now() >= deadline) {
        std::fprintf(stderr, "KESTRO.: the running instance did not take the hand-over: %s\n",
                     sent.error().text.c_str());
        return InstanceRole::kUnanswered;
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  instance_lock_ = std::move(**lock);
  auto server = InstanceServer::start(
      paths.socket, [this](const std::string& text) { return handle_request(text); });
  if (!server) return unexpected(server.error());
  instance_server_ = std::move(*server);
  return InstanceRole::kPrimary;
}

std::string GtkPlatform::handle_request(const std::string& text) {
  RequestHandlers handlers;
  handlers.launch = [this](const std::vector<std::string>& args) {
    MainThread::post([this, args] {
      if (listener_) listener_->second_launch(args);
    });
  };
  handlers.changed = [this](const std::vector<std::string>& events) -> std::optional<std::string> {
    for (const std::string& event : events) {
      if (event != "kestro://data-changed" && event != "kestro://settings-changed") {
        return "unknown event " + event;
      }
    }
    for (const std::string& event : events) broadcast_event(event);
    return std::nullopt;
  };
  handlers.call = [this](const CallRequest& call) -> InstanceReply {
    std::lock_guard lock(forwarded_mutex_);
    if (!forwarded_) return {false, {}, "the desktop program is not ready"};
    auto [ok, answer] = forwarded_(call.window, call.command, call.args_json);
    return ok ? InstanceReply{true, std::move(answer), {}}
              : InstanceReply{false, {}, std::move(answer)};
  };
  return answer_request(text, handlers);
}

void GtkPlatform::show_startup_error(std::string_view text) {
  const std::string message(text);
  std::fprintf(stderr, "%s\n", message.c_str());
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), identity::kMainWindowTitle);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

GtkPlatform::GtkPlatform(GtkPlatformOptions options) : options_(std::move(options)) {
  // The web process starts as soon as the first view exists; the context comes first.
  create_context();
  set_default_window_icon();
  start_desktop_bus();
}

GtkPlatform::~GtkPlatform() {
  instance_server_.reset();
  unregister_shortcut();
  stop_desktop_bus();
  if (release_filter_) {
    if (GdkWindow* root = gdk_get_default_root_window()) {
      gdk_window_remove_filter(root, on_shortcut_release, this);
    }
  }
  for (auto& [label, window] : windows_) gtk_widget_destroy(window->window);
  windows_.clear();
  if (tray_) {
    if (tray_->indicator) g_object_unref(tray_->indicator);
  }
  if (context_) g_object_unref(context_);
  std::lock_guard lock(notify_mutex_);
  if (notify_ready_) notify_uninit();
}

// ---- Monitors and focus --------------------------------------------------------------------

std::vector<Monitor> GtkPlatform::monitors(std::string_view label) {
  using R = std::vector<Monitor>;
  return main_.call<R>(
      [this, label = std::string(label)] {
        R out;
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return out;
        GdkMonitor* current = nullptr;
        if (Window* w = find(label); w && gtk_widget_get_window(w->window)) {
          current = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(w->window));
        }
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
          GdkMonitor* monitor = gdk_display_get_monitor(display, i);
          const int scale = gdk_monitor_get_scale_factor(monitor);
          GdkRectangle bounds;
          GdkRectangle work;
          gdk_monitor_get_geometry(monitor, &bounds);
          gdk_monitor_get_workarea(monitor, &work);
          out.push_back(Monitor{
              Rect{bounds.x * scale, bounds.y * scale, bounds.width * scale, bounds.height * scale},
              Rect{work.x * scale, work.y * scale, work.width * scale, work.height * scale},
              static_cast<double>(scale), monitor == current});
        }
        return out;
      },
      R{});
}

std::optional<ForegroundWindow> GtkPlatform::foreground_window() {
  using R = std::optional<ForegroundWindow>;
  return main_.call<R>(
      [this]() -> R {
        Display* display = x_display();
        if (!display) return std::nullopt;
        GdkDisplay* gdk_display = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk_display);
        const auto active =
            x_property(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        R out;
        if (!active.empty() && active[0] != None) {
          ForegroundWindow foreground;
          foreground.token = FocusToken{std::to_string(active[0])};
          for (auto& [label, window] : windows_) {
            GdkWindow* gdk = gtk_widget_get_window(window->window);
            if (gdk && GDK_WINDOW_XID(gdk) == active[0]) foreground.own = true;
          }
          foreground.covers_monitor = !foreground.own && covers_monitor(display, active[0]);
          out = foreground;
        } else if (!active.empty()) {
          out = ForegroundWindow{};
        }
        if (gdk_x11_display_error_trap_pop(gdk_display) != 0) return std::nullopt;
        return out;
      },
      std::nullopt);
}

namespace {

::Window window_of(const FocusToken& token) {
  try {
    return static_cast<::Window>(std::stoul(token.value));
  } catch (...) {
    return None;
  }
}

}  // namespace

PlatformResult GtkPlatform::give_focus(const FocusToken& token) {
  const ::Window handle = window_of(token);
  if (handle == None) return unexpected(std::string("no such window"));
  return on_main([handle]() -> PlatformResult {
    Display* display = x_display();
    if (!display) return unexpected(std::string("no X11 display"));
    GdkDisplay* gdk_display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk_display);
    // Source 2 (a pager): window managers honour it without focus-stealing checks.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = handle;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    if (gdk_x11_display_error_trap_pop(gdk_display) != 0) {
      return unexpected(std::string("the window is gone"));
    }
    return {};
  });
}

bool GtkPlatform::focus_target_exists(const FocusToken& token) {
  const ::Window handle = window_of(token);
  return main_.call<bool>(
      [handle] {
        Display* display = x_display();
        if (!display || handle == 0) return false;
        GdkDisplay* gdk_display = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk_display);
        XWindowAttributes attributes;
        const Status found = XGetWindowAttributes(display, handle, &attributes);
        const bool failed = gdk_x11_display_error_trap_pop(gdk_display) != 0;
        return found != 0 && !failed;
      },
      false);
}

// ---- Tray --------------------------------------------------------------------------------

namespace {

struct MenuAction {
  GtkPlatform::Tray* tray;
  std::string id;
};

void on_menu_item(GtkMenuItem*, gpointer data) {
  auto* action = static_cast<MenuAction*>(data);
  PlatformListener* listener = action->tray->owner->listener();
  if (!listener) return;
  if (action->id.empty()) {
    listener->tray_clicked();
  } else {
    listener->tray_item_chosen(action->id);
  }
}

// The menu for `items`; a hidden first item carries the left-click action, which the
// indicator runs as its secondary activation (hosts that tell clicks apart).
GtkWidget* build_menu(GtkPlatform::Tray* tray, const std::vector<TrayMenuItem>& items,
                      GtkWidget** activate_item) {
  GtkWidget* menu = gtk_menu_new();
  GtkWidget* activate = gtk_menu_item_new_with_label(identity::kMainWindowTitle);
  g_signal_connect_data(
      activate, "activate", G_CALLBACK(on_menu_item), new MenuAction{tray, ""},
      [](gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); }, GConnectFlags(0));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), activate);
  gtk_widget_set_no_show_all(activate, TRUE);
  *activate_item = activate;
  for (const TrayMenuItem& item : items) {
    GtkWidget* widget = item.id.empty() ? gtk_separator_menu_item_new()
                                        : gtk_menu_item_new_with_label(item.label.c_str());
    if (!item.id.empty()) {
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(on_menu_item), new MenuAction{tray, item.id},
          [](gpointer data, GClosure*) { delete static_cast<MenuAction*>(data); },
          GConnectFlags(0));
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    gtk_widget_show(widget);
  }
  return menu;
}

}  // namespace

PlatformResult GtkPlatform::create_tray(const std::string& tooltip,
                                        const std::vector<TrayMenuItem>& items) {
  return on_main([this, tooltip, items]() -> PlatformResult {
    if (tray_) return unexpected(std::string("the tray icon exists already"));
    auto tray = std::make_unique<Tray>();
    tray->owner = this;
    // The tray shows the notification icon's mark; the file is ours to write.
    const std::string icon = (options_.data_dir / kReminderIconFile).string();
    write_icon(icon);
    tray->indicator =
        app_indicator_new("kestro-tray", icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!tray->indicator) return unexpected(std::string("cannot create the tray icon"));
    app_indicator_set_title(tray->indicator, tooltip.c_str());
    GtkWidget* activate = nullptr;
    tray->menu = build_menu(tray.get(), items, &activate);
    app_indicator_set_menu(tray->indicator, GTK_MENU(tray->menu));
    app_indicator_set_secondary_activate_target(tray->indicator, activate);
    app_indicator_set_status(tray->indicator, APP_INDICATOR_STATUS_ACTIVE);
    tray_ = std::move(tray);
    // The indicator registers with a watcher that comes later by itself; whether anyone
    // shows it is what the listener hears.
    watch_tray_host();
    return {};
  });
}

PlatformResult GtkPlatform::set_tray_menu(const std::vector<TrayMenuItem>& items) {
  return on_main([this, items]() -> PlatformResult {
    if (!tray_) return unexpected(std::string("there is no tray icon"));
    GtkWidget* activate = nullptr;
    GtkWidget* menu = build_menu(tray_.get(), items, &activate);
    app_indicator_set_menu(tray_->indicator, GTK_MENU(menu));
    app_indicator_set_secondary_activate_target(tray_->indicator, activate);
    tray_->menu = menu;
    return {};
  });
}

// ---- Shortcut ----------------------------------------------------------------------------

namespace {

// A held key repeats its press; the grab also brings the key's release, which ends the hold.
// Without the server's detectable auto-repeat each repeat comes as a release and a press with
// the same time, so a release followed by such a press does not end it.
GdkFilterReturn on_shortcut_release(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* event = static_cast<XEvent*>(native);
  if (event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  Display* display = event->xkey.display;
  if (event->xkey.keycode != XKeysymToKeycode(display, XK_n)) return GDK_FILTER_CONTINUE;
  if (XEventsQueued(display, QueuedAfterReading) > 0) {
    XEvent next;
    XPeekEvent(display, &next);
    if (next.type == KeyPress && next.xkey.keycode == event->xkey.keycode &&
        next.xkey.time == event->xkey.time) {
      return GDK_FILTER_CONTINUE;
    }
  }
  static_cast<GtkPlatform*>(data)->shortcut_released();
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void GtkPlatform::shortcut_released() {
  shortcut_held_ = false;
}

void GtkPlatform::shortcut_press(std::uint32_t time) {
  // A press while the keys are held is the key's auto-repeat: one press, one toggle. A press
  // long after the last one is a new one even when no release was seen (repeats come every
  // few dozen milliseconds).
  const bool repeat = shortcut_held_ && time - last_shortcut_press_ < kShortcutRepeatGapMs;
  shortcut_held_ = true;
  last_shortcut_press_ = time;
  if (!repeat && listener_) listener_->shortcut_pressed();
}

ShortcutStatus GtkPlatform::register_shortcut(std::string_view description) {
  return main_.call<ShortcutStatus>(
      [this, description = std::string(description)] {
        if (wayland_session()) return bind_portal_shortcut(description);
        if (shortcut_bound_) return ShortcutStatus::kActive;
        keybinder_init();
        // Keybinder reports presses only (never the release).
        shortcut_bound_ = keybinder_bind(
            kShortcut,
            [](const char*, void* data) {
              static_cast<GtkPlatform*>(data)->shortcut_press(keybinder_get_current_event_time());
            },
            this);
        if (shortcut_bound_ && !release_filter_) {
          if (GdkWindow* root = gdk_get_default_root_window()) {
            gdk_window_add_filter(root, on_shortcut_release, this);
            release_filter_ = true;
          }
        }
        // A grab fails when another client holds the same keys.
        return shortcut_bound_ ? ShortcutStatus::kActive : ShortcutStatus::kTaken;
      },
      ShortcutStatus::kTaken);
}

void GtkPlatform::unregister_shortcut() {
  main_.call<bool>(
      [this] {
        if (shortcut_bound_) keybinder_unbind_all(kShortcut);
        shortcut_bound_ = false;
        close_portal_shortcut();
        return true;
      },
      false);
}

// ---- Notifications -------------------------------------------------------------------------

PlatformResult GtkPlatform::show_notification(const Notification& notification) {
  // On the caller's thread (the reminder thread), never on the loop: showing is a bus call
  // that waits for the notification service, and a slow service must not stall the windows.
  // GDBus is thread-safe; the action and "closed" signals still arrive on the loop thread
  // (the default main context), where the listener expects them.
  {
    std::lock_guard lock(notify_mutex_);
    if (!notify_ready_) notify_ready_ = notify_init(identity::kMainWindowTitle);
    if (!notify_ready_) return unexpected(std::string("cannot reach the notification service"));
  }
  NotifyNotification* shown = notify_notification_new(
      notification.title.c_str(), notification.body.c_str(), notification.icon_path.c_str());
  notify_notification_set_app_name(shown, identity::kMainWindowTitle);
  // Lets the desktop's per-application notification settings find us.
  notify_notification_set_hint_string(shown, "desktop-entry", identity::kIdentifier);
  struct Click {
    GtkPlatform* platform;
    std::uint64_t id;
  };
  notify_notification_add_action(
      shown, "default", identity::kMainWindowTitle,
      [](NotifyNotification*, char*, gpointer data) {
        auto* click = static_cast<Click*>(data);
        if (click->platform->listener()) {
          click->platform->listener()->notification_clicked(click->id);
        }
      },
      new Click{this, notification.id}, [](gpointer data) { delete static_cast<Click*>(data); });
  // The notification lives until the service closes it, so that its action still answers.
  g_signal_connect(shown, "closed",
                   G_CALLBACK(+[](NotifyNotification* n, gpointer) { g_object_unref(n); }),
                   nullptr);
  GError* error = nullptr;
  if (!notify_notification_show(shown, &error)) {
    std::string text = error ? error->message : "the notification service refused it";
    notify_refused_.store(!no_service(error));
    if (error) g_error_free(error);
    g_object_unref(shown);
    return unexpected(text);
  }
  notify_refused_.store(false);
  return {};
}

NotificationBlock GtkPlatform::notifications_blocked() {
  // Asked on the caller's thread over its own bus call: GDBus is thread-safe and the GTK
  // thread stays free.
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    if (error) g_error_free(error);
    return NotificationBlock::kNoService;
  }
  GVariant* answer = g_dbus_connection_call_sync(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "GetServerInformation", nullptr, nullptr,
      G_DBUS_CALL_FLAGS_NONE, kNotifyQueryMs, nullptr, &error);
  g_object_unref(bus);
  if (!answer) {
    const bool missing = no_service(error);
    if (error) g_error_free(error);
    return missing ? NotificationBlock::kNoService : NotificationBlock::kRefused;
  }
  g_variant_unref(answer);
  // A service that is there can still turn ours away; only our last try tells.
  return notify_refused_.load() ? NotificationBlock::kRefused : NotificationBlock::kNone;
}

// ---- Autostart -----------------------------------------------------------------------------

PlatformResult GtkPlatform::enable_autostart() {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return unexpected(std::string("cannot find the program's own path"));
  exe[n] = '\0';
  const auto file = autostart_file();
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return unexpected("cannot create " + file.parent_path().string() + ": " + ec.message());
  const std::string entry = std::string("[Desktop Entry]\nType=Application\nName=") +
                            identity::kMainWindowTitle + "\nExec=" + exec_quoted(exe) +
                            " --autostart\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  GError* error = nullptr;
  if (!g_file_set_contents(file.c_str(), entry.c_str(), -1, &error)) {
    std::string text = error ? error->message : "cannot write " + file.string();
    if (error) g_error_free(error);
    return unexpected(text);
  }
  return {};
}

PlatformResult GtkPlatform::disable_autostart() {
  std::error_code ec;
  std::filesystem::remove(autostart_file(), ec);
  if (ec) return unexpected("cannot remove " + autostart_file().string() + ": " + ec.message());
  return {};
}

Result<bool, std::string> GtkPlatform::autostart_enabled() {
  const auto file = autostart_file();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  GKeyFile* keys = g_key_file_new();
  GError* error = nullptr;
  if (!g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, &error)) {
    std::string text = error ? error->message : "cannot read " + file.string();
    if (error) g_error_free(error);
    g_key_file_free(keys);
    return unexpected(text);
  }
  const char* group = G_KEY_FILE_DESKTOP_GROUP;
  const bool hidden = g_key_file_get_boolean(keys, group, "Hidden", nullptr);
  const bool switched_off =
      g_key_file_has_key(keys, group, "X-GNOME-Autostart-enabled", nullptr) &&
      !g_key_file_get_boolean(keys, group, "X-GNOME-Autostart-enabled", nullptr);
  g_key_file_free(keys);
  return !hidden && !switched_off;
}

// ---- User environment ----------------------------------------------------------------------

std::string GtkPlatform::locale_name() {
  return user_locale_name(process_environment);
}

std::optional<bool> GtkPlatform::system_prefers_dark() {
  using R = std::optional<bool>;
  return main_.call<R>(
      [this]() -> R {
        // The desktop's own colour scheme, where its portal told one, decides over the theme.
        if (bus_ && bus_->scheme == 1) return true;
        if (bus_ && bus_->scheme == 2) return false;
        GtkSettings* settings = gtk_settings_get_default();
        if (!settings) return std::nullopt;
        gboolean prefer_dark = FALSE;
        char* theme = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                     &theme, nullptr);
        const bool dark_theme = theme && g_str_has_suffix(theme, "-dark");
        g_free(theme);
        return prefer_dark || dark_theme;
      },
      std::nullopt);
}

}  // namespace kestro::gtk
