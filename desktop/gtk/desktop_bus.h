// What GtkPlatform follows on the session bus besides notifications: whether a tray host
// shows tray icons (org.kde.StatusNotifierWatcher), the desktop's colour scheme
// (org.freedesktop.portal.Settings) and, in Wayland sessions, the global shortcut through
// org.freedesktop.portal.GlobalShortcuts. Loop thread only; every answer arrives there.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "desktop/gtk/gtk_platform.h"

namespace kestro::gtk {

// A Wayland session: an X key grab there fires only while one of our windows has the keys,
// so the shortcut goes through the desktop's portal instead.
bool wayland_session();

struct GtkPlatform::DesktopBus {
  GDBusConnection* bus = nullptr;  // null: no session bus, nothing is followed

  // Tray host: the watcher's name and its host flag.
  guint watcher_watch = 0;
  guint host_signals[2] = {0, 0};
  std::optional<bool> host_reported;  // last told to the listener

  // Colour scheme: 1 dark, 2 light, 0 or none: no preference (GTK's own reading holds).
  guint scheme_signal = 0;
  guint32 scheme = 0;
  std::optional<gboolean> gtk_prefer_dark;  // GTK's own value before the portal overrode it

  // Shortcut portal. `attempt` grows with every new binding and on unbinding, so answers that
  // belong to an older attempt are dropped.
  enum class Step { kIdle, kCreating, kBinding, kBound };
  Step step = Step::kIdle;
  unsigned attempt = 0;
  unsigned tokens = 0;
  std::string session;      // the portal's session object, once created
  std::string description;  // what the desktop shows beside the shortcut
  guint request_signal = 0;
  guint activated_signal = 0;
};

}  // namespace kestro::gtk
