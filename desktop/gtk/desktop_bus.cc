// GtkPlatform on the session bus: the tray host, the colour scheme and the shortcut portal.
// Every call here is asynchronous, so a slow or missing service never holds the loop; the
// answers arrive on the loop thread through GDBus's callbacks.
#include "desktop/gtk/desktop_bus.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kestro::gtk {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
// The id and the trigger the desktop is asked for; the id is a contract with the desktop,
// which remembers the user's own choice of keys under it.
constexpr const char* kShortcutId = "toggle-float";
constexpr const char* kShortcutTrigger = "CTRL+ALT+n";
// Timeout in milliseconds for each portal and watcher call below.
constexpr int kPortalCallMs = 25000;

// The innermost value of `value`, which older portals wrap in one variant more.
GVariant* unwrap(GVariant* value) {
  // Takes its own reference, so the caller keeps ownership of value and must unref the result.
  // Each loop step swaps that reference for the next level in, so a u wrapped in two variants
  // comes out as the u.
  GVariant* out = g_variant_ref(value);
  while (g_variant_is_of_type(out, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(out);
    g_variant_unref(out);
    out = inner;
  }
  return out;
}

// Who calls back: the platform and the attempt the call belongs to.
struct Caller {
  // current() compares attempt with DesktopBus::attempt, and an answer from another attempt is
  // dropped.
  GtkPlatform* platform;
  unsigned attempt;
};

}  // namespace

bool wayland_session() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  // An empty WAYLAND_DISPLAY does not count; a set XDG_SESSION_TYPE of wayland is enough on its
  // own.
  return (type && std::strcmp(type, "wayland") == 0) || (display && *display);
}

// ---- Start and stop -------------------------------------------------------------------------

void GtkPlatform::start_desktop_bus() {
  // bus_ exists from here on even when the connection fails; the other methods check bus_->bus for
  // that case.
  bus_ = std::make_unique<DesktopBus>();
  GError* error = nullptr;
  bus_->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus_->bus) {
    if (error) g_error_free(error);
    return;
  }

  // The colour scheme: first read, then every change. Until an answer comes (or when none
  // does), GTK's own reading holds.
  auto on_scheme = [](GtkPlatform* self, GVariant* value) {
    GVariant* inner = unwrap(value);
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
      DesktopBus& b = *self->bus_;
      GtkSettings* settings = gtk_settings_get_default();
      if (settings) {
        // GTK's own preference is saved once, at the first answer and before any override, so a
        // later scheme of 0 restores it rather than the portal's last choice.
        if (!b.gtk_prefer_dark) {
          gboolean own = FALSE;
          g_object_get(settings, "gtk-application-prefer-dark-theme", &own, nullptr);
          b.gtk_prefer_dark = own;
        }
        const guint32 scheme = g_variant_get_uint32(inner);
        b.scheme = scheme;
        // The web views follow this setting, so the pages see the new preference and redraw.
        const gboolean dark = scheme == 1 ? TRUE : scheme == 2 ? FALSE : *b.gtk_prefer_dark;
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
      }
    }
    g_variant_unref(inner);
  };
  struct SchemeHandler {
    GtkPlatform* self;
    void (*apply)(GtkPlatform*, GVariant*);
  };
  // The unary plus turns the captureless lambda into a plain function pointer. The heap handler
  // belongs to the subscription and is deleted by its destroy callback at unsubscribe.
  auto* handler = new SchemeHandler{this, +on_scheme};
  // The arg0 filter kAppearance limits matches to the appearance namespace; the callback still
  // checks both the namespace and the key.
  bus_->scheme_signal = g_dbus_connection_signal_subscribe(
      bus_->bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearance,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
         gpointer data) {
        auto* h = static_cast<SchemeHandler*>(data);
        const char* ns = nullptr;
        const char* key = nullptr;
        GVariant* value = nullptr;
        // Checking the type first keeps g_variant_get from being given another layout; signals of
        // any other shape are ignored.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
        g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
        if (std::strcmp(ns, kAppearance) == 0 && std::strcmp(key, kColorScheme) == 0) {
          h->apply(h->self, value);
        }
        g_variant_unref(value);
      },
      handler, [](gpointer data) { delete static_cast<SchemeHandler*>(data); });

  // One read in flight: it holds its own copy of the handler and is deleted in done whatever the
  // outcome.
  struct Read {
    SchemeHandler handler;
    bool fallback;  // this is the older Read after ReadOne was unknown

    static void start(GDBusConnection* bus, Read* call) {
      // ReadOne is asked first; the fallback flag sends the same request as Read.
      g_dbus_connection_call(
          bus, kPortalName, kPortalPath, kSettingsInterface, call->fallback ? "Read" : "ReadOne",
          g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
          G_DBUS_CALL_FLAGS_NONE, kPortalCallMs, nullptr, done, call);
    }
    static void done(GObject* source, GAsyncResult* result, gpointer data) {
      auto* call = static_cast<Read*>(data);
      GError* error = nullptr;
      GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
      if (reply) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        call->handler.apply(call->handler.self, value);
        g_variant_unref(value);
        g_variant_unref(reply);
      } else if (!call->fallback &&
                 g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
        // Portals before ReadOne answer Read, with the value wrapped once more.
        start(G_DBUS_CONNECTION(source), new Read{call->handler, true});
      }
      if (error) g_error_free(error);
      // A fallback, when started, is a separate heap Read, so this one is always deleted. Any
      // other failure leaves GTK's own reading in place.
      delete call;
    }
  };
  // The change signal was subscribed before this read, so a change announced while the read is out
  // still reaches on_scheme.
  Read::start(bus_->bus, new Read{{this, +on_scheme}, false});
}

void GtkPlatform::stop_desktop_bus() {
  if (!bus_) return;
  // The shortcut session is closed first because closing it still uses the connection that is
  // released below.
  close_portal_shortcut();
  if (bus_->watcher_watch) g_bus_unwatch_name(bus_->watcher_watch);
  for (guint& id : bus_->host_signals) {
    // Zero ids are skipped; both slots stay zero when watch_tray_host never ran.
    if (id) g_dbus_connection_signal_unsubscribe(bus_->bus, id);
  }
  // Unsubscribing also runs the destroy callback that deletes the SchemeHandler.
  if (bus_->scheme_signal) g_dbus_connection_signal_unsubscribe(bus_->bus, bus_->scheme_signal);
  if (bus_->bus) g_object_unref(bus_->bus);
  // Later watcher, host and shortcut callbacks check bus_ and stop when it is null.
  bus_.reset();
}

// ---- Tray host --------------------------------------------------------------------------------

namespace {

void report_host(GtkPlatform* self, GtkPlatform::DesktopBus& b, bool present) {
  // host_reported starts empty, so the first report always reaches the listener; after that only
  // changes do.
  if (b.host_reported == present) return;
  b.host_reported = present;
  if (self->listener()) self->listener()->tray_host_changed(present);
}

struct HostQuery {
  GtkPlatform* self;
  GtkPlatform::DesktopBus* bus;
};

void ask_host(GtkPlatform* self, GtkPlatform::DesktopBus& b) {
  // NO_AUTO_START keeps the query from launching a watcher. No watcher, a failed call or a
  // non-boolean answer each report the host as absent.
  g_dbus_connection_call(
      b.bus, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kPortalCallMs, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* query = static_cast<HostQuery*>(data);
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        bool present = false;
        if (reply) {
          GVariant* value = nullptr;
          g_variant_get(reply, "(v)", &value);
          GVariant* inner = unwrap(value);
          present =
              g_variant_is_of_type(inner, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(inner);
          g_variant_unref(inner);
          g_variant_unref(value);
          g_variant_unref(reply);
        }
        report_host(query->self, *query->bus, present);
        delete query;
      },
      new HostQuery{self, &b});
}

}  // namespace

void GtkPlatform::watch_tray_host() {
  // Runs once: a set watcher_watch means the subscriptions already exist. Without a connection
  // nothing is followed.
  if (!bus_ || !bus_->bus || bus_->watcher_watch) return;
  auto host_signal = [](GDBusConnection*, const char*, const char*, const char*, const char*,
                        GVariant*, gpointer data) {
    auto* self = static_cast<GtkPlatform*>(data);
    // Both signals only trigger a fresh query, so the reported value always comes from the
    // watcher's property and not from which signal fired.
    if (self->bus_) ask_host(self, *self->bus_);
  };
  int i = 0;
  for (const char* member : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
    // The slots fill in order: Registered goes in slot 0 and Unregistered in slot 1 of the
    // two-element host_signals.
    bus_->host_signals[i++] = g_dbus_connection_signal_subscribe(
        bus_->bus, kWatcherName, kWatcherName, member, kWatcherPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, host_signal, this, nullptr);
  }
  // A watcher that comes later is asked then; one that goes takes every host with it.
  bus_->watcher_watch = g_bus_watch_name_on_connection(
      bus_->bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const char*, const char*, gpointer data) {
        auto* self = static_cast<GtkPlatform*>(data);
        // GLib also calls this at once when the watcher is already on the bus, and that gives the
        // first query.
        if (self->bus_) ask_host(self, *self->bus_);
      },
      [](GDBusConnection*, const char*, gpointer data) {
        auto* self = static_cast<GtkPlatform*>(data);
        if (self->bus_) report_host(self, *self->bus_, false);
      },
      this, nullptr);
}

// ---- Shortcut portal --------------------------------------------------------------------------

namespace {

// The object path on which the portal answers the request made with `token`.
std::string request_path(GDBusConnection* bus, const std::string& token) {
  // The path follows the portal's rule: the unique name without its leading colon, with its dots
  // turned to underscores. For example, :1.42 with token kestro3 gives
  // /org/freedesktop/portal/desktop/request/1_42/kestro3.
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

void settle(GtkPlatform* self, ShortcutStatus status) {
  if (self->listener()) self->listener()->shortcut_status_changed(status);
}

}  // namespace

// Binding goes in two requests, each answered by a Response signal on its own request object:
// CreateSession, then BindShortcuts. The desktop may ask the user in between, so nothing here
// waits; the outcome reaches the listener as shortcut_status_changed.
ShortcutStatus GtkPlatform::bind_portal_shortcut(const std::string& description) {
  if (!bus_ || !bus_->bus) return ShortcutStatus::kUnsupported;
  DesktopBus& b = *bus_;
  // The description is stored even when no new binding starts, so the next bind uses the latest
  // text.
  b.description = description;
  if (b.step == DesktopBus::Step::kBound) return ShortcutStatus::kActive;
  // A request already under way is left alone. Its outcome will reach the listener, so the caller
  // is told it is pending.
  if (b.step != DesktopBus::Step::kIdle) return ShortcutStatus::kPending;
  // A new attempt number makes answers from any earlier, abandoned attempt fail the current()
  // check.
  const unsigned attempt = ++b.attempt;
  b.step = DesktopBus::Step::kCreating;

  // Answers of the current request; a failure at any step leaves the shortcut unsupported.
  struct Handlers {
    // close_portal_shortcut bumps attempt, so further answers of the failed attempt are ignored.
    static void fail(GtkPlatform* self) {
      self->close_portal_shortcut();
      settle(self, ShortcutStatus::kUnsupported);
    }
    static bool current(GtkPlatform* self, unsigned attempt) {
      return self->bus_ && self->bus_->attempt == attempt;
    }
    // Subscribes to the answer of the request made with a new token, and returns the token.
    static std::string expect_response(GtkPlatform* self, unsigned attempt) {
      DesktopBus& b = *self->bus_;
      // The counter never resets, so tokens run kestro1, kestro2 and so on, and each request
      // listens on its own path.
      const std::string token = "kestro" + std::to_string(++b.tokens);
      // Only one request is awaited at a time; the previous Response subscription is dropped
      // before the next one is made.
      if (b.request_signal) g_dbus_connection_signal_unsubscribe(b.bus, b.request_signal);
      // The subscription is made before the call that uses the token, so a Response sent right
      // after the call cannot be missed. Its Caller is freed by the destroy callback.
      b.request_signal = g_dbus_connection_signal_subscribe(
          b.bus, kPortalName, "org.freedesktop.portal.Request", "Response",
          request_path(b.bus, token).c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response,
          new Caller{self, attempt}, [](gpointer data) { delete static_cast<Caller*>(data); });
      return token;
    }
    static void on_call(GObject* source, GAsyncResult* result, gpointer data) {
      auto* caller = static_cast<Caller*>(data);
      GError* error = nullptr;
      GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
      // The reply's request path is not used; the matching Response signal carries the outcome.
      if (reply) g_variant_unref(reply);
      // No portal, or one without global shortcuts: this desktop lets no program grab keys.
      if (!reply && current(caller->platform, caller->attempt)) fail(caller->platform);
      if (error) g_error_free(error);
      delete caller;
    }
    static void on_response(GDBusConnection*, const char*, const char*, const char*, const char*,
                            GVariant* parameters, gpointer data) {
      auto* caller = static_cast<Caller*>(data);
      GtkPlatform* self = caller->platform;
      if (!current(self, caller->attempt)) return;
      // Defaulting to 2 makes a Response of unexpected shape count as a failure; only code 0 goes
      // on.
      guint32 code = 2;
      GVariant* results = nullptr;
      if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
        g_variant_get(parameters, "(u@a{sv})", &code, &results);
      }
      DesktopBus& b = *self->bus_;
      if (code != 0 || !results) {
        if (results) g_variant_unref(results);
        fail(self);  // the user or the desktop declined
        return;
      }
      // The step tells which request this Response answers: kCreating means CreateSession, and any
      // other step means BindShortcuts.
      if (b.step == DesktopBus::Step::kCreating) {
        GVariant* handle = g_variant_lookup_value(results, "session_handle", nullptr);
        // The handle may come typed as a string or as an object path, and g_variant_get_string
        // reads both.
        const bool named = handle && (g_variant_is_of_type(handle, G_VARIANT_TYPE_STRING) ||
                                      g_variant_is_of_type(handle, G_VARIANT_TYPE_OBJECT_PATH));
        if (named) b.session = g_variant_get_string(handle, nullptr);
        if (handle) g_variant_unref(handle);
        g_variant_unref(results);
        if (!named) {
          fail(self);
          return;
        }
        bind(self, caller->attempt);
        return;
      }
      g_variant_unref(results);
      // Only the Response subscription ends here; the Activated one stays until
      // close_portal_shortcut.
      b.step = DesktopBus::Step::kBound;
      if (b.request_signal) g_dbus_connection_signal_unsubscribe(b.bus, b.request_signal);
      b.request_signal = 0;
      settle(self, ShortcutStatus::kActive);
    }
    static void bind(GtkPlatform* self, unsigned attempt) {
      DesktopBus& b = *self->bus_;
      b.step = DesktopBus::Step::kBinding;
      // Activated is subscribed here, before BindShortcuts. Its callback acts only on the current
      // session and kShortcutId, because every session's activations arrive on the same portal
      // path.
      b.activated_signal = g_dbus_connection_signal_subscribe(
          b.bus, kPortalName, kShortcutsInterface, "Activated", kPortalPath, nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE,
          [](GDBusConnection*, const char*, const char*, const char*, const char*,
             GVariant* parameters, gpointer data) {
            auto* platform = static_cast<GtkPlatform*>(data);
            // Parameters of any other shape are ignored, which keeps g_variant_get_child from
            // reading a wrong layout.
            if (!platform->bus_ || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(osta{sv})")))
              return;
            const char* session = nullptr;
            const char* id = nullptr;
            g_variant_get_child(parameters, 0, "&o", &session);
            g_variant_get_child(parameters, 1, "&s", &id);
            if (platform->bus_->session == session && std::strcmp(id, kShortcutId) == 0 &&
                platform->listener()) {
              platform->listener()->shortcut_pressed();
            }
          },
          self, nullptr);
      const std::string token = expect_response(self, attempt);
      GVariantBuilder shortcut;
      g_variant_builder_init(&shortcut, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&shortcut, "{sv}", "description",
                            g_variant_new_string(b.description.c_str()));
      g_variant_builder_add(&shortcut, "{sv}", "preferred_trigger",
                            g_variant_new_string(kShortcutTrigger));
      GVariantBuilder shortcuts;
      g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
      g_variant_builder_add(&shortcuts, "(sa{sv})", kShortcutId, &shortcut);
      GVariantBuilder options;
      g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
      g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
      g_dbus_connection_call(
          b.bus, kPortalName, kPortalPath, kShortcutsInterface, "BindShortcuts",
          g_variant_new("(oa(sa{sv})sa{sv})", b.session.c_str(), &shortcuts, "", &options),
          G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kPortalCallMs, nullptr, on_call,
          new Caller{self, attempt});
    }
  };

  const std::string token = Handlers::expect_response(this, attempt);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  // The session token changes with each attempt, for example kestro_session3, so each attempt asks
  // for a distinct session.
  g_variant_builder_add(&options, "{sv}", "session_handle_token",
                        g_variant_new_string(("kestro_session" + std::to_string(attempt)).c_str()));
  g_dbus_connection_call(b.bus, kPortalName, kPortalPath, kShortcutsInterface, "CreateSession",
                         g_variant_new("(a{sv})", &options), G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NONE, kPortalCallMs, nullptr, Handlers::on_call,
                         new Caller{this, attempt});
  // The final status reaches the listener later, through shortcut_status_changed.
  return ShortcutStatus::kPending;
}

void GtkPlatform::close_portal_shortcut() {
  if (!bus_ || !bus_->bus) return;
  DesktopBus& b = *bus_;
  ++b.attempt;  // answers still on their way belong to nobody now
  if (b.request_signal) g_dbus_connection_signal_unsubscribe(b.bus, b.request_signal);
  if (b.activated_signal) g_dbus_connection_signal_unsubscribe(b.bus, b.activated_signal);
  b.request_signal = 0;
  b.activated_signal = 0;
  // Close is sent with no reply handler and the default timeout; the local state below is reset at
  // once, whatever the portal answers.
  if (!b.session.empty()) {
    g_dbus_connection_call(b.bus, kPortalName, b.session.c_str(), "org.freedesktop.portal.Session",
                           "Close", nullptr, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
                           nullptr, nullptr);
  }
  b.session.clear();
  // Back at kIdle, the next bind_portal_shortcut starts again from CreateSession.
  b.step = DesktopBus::Step::kIdle;
}

}  // namespace kestro::gtk
