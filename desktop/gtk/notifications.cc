// GtkPlatform's desktop notifications (libnotify) and whether the notification service
// takes ours.
#include <gio/gio.h>
#include <libnotify/notify.h>

#include <string>

#include "desktop/gtk/gtk_platform.h"
#include "desktop/state/identity.h"

namespace kestro::gtk {

namespace {

// How long a notifications_blocked query waits for the notification service.
constexpr int kNotifyQueryMs = 1500;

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

}  // namespace

void GtkPlatform::stop_notifications() {
  std::lock_guard lock(notify_mutex_);
  if (notify_ready_) notify_uninit();
  notify_ready_ = false;
}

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

}  // namespace kestro::gtk
