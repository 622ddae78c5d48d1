// GtkPlatform's global shortcut: keybinder's key grab in X11 sessions (with the key's
// release read from the root window, so that a held key toggles once), the desktop's
// GlobalShortcuts portal in Wayland ones (desktop_bus.cc).
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <keybinder.h>

#include <string>

#include "desktop/gtk/desktop_bus.h"
#include "desktop/gtk/gtk_platform.h"

namespace kestro::gtk {

namespace {

constexpr const char* kShortcut = "<Ctrl><Alt>n";
// Auto-repeat sends presses a few dozen milliseconds apart (after a first delay under a
// second); presses further apart are the user's.
constexpr std::uint32_t kShortcutRepeatGapMs = 1000;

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

void GtkPlatform::remove_release_filter() {
  if (!release_filter_) return;
  if (GdkWindow* root = gdk_get_default_root_window()) {
    gdk_window_remove_filter(root, on_shortcut_release, this);
  }
  release_filter_ = false;
}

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

}  // namespace kestro::gtk
