// GtkPlatform's monitors and the X11 foreground window, and the X11 property reads behind them.
#include "desktop/gtk/x11_queries.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

#include "desktop/gtk/gtk_platform.h"
#include "desktop/gtk/windows.h"

namespace kestro::gtk {

// Null when there is no default GDK display or it is not an X11 one, so every Xlib call below must
// check the result first.
Display* x_display() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

std::vector<unsigned long> x_property(Display* display, ::Window window, const char* name,
                                      Atom type) {
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  // Asks for at most 64 items (offset 0, length in 32-bit units) and does not delete the property,
  // so longer lists come back truncated; any format other than 32 yields an empty vector.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type,
                         &actual_type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands back 32-bit property items as an array of long, hence the cast to unsigned long.
    auto* items = reinterpret_cast<unsigned long*>(data);
    out.assign(items, items + count);
  }
  // Freed whenever Xlib returned data, including when the format check rejected it.
  if (data) XFree(data);
  return out;
}

namespace {

bool has_atom(Display* display, const std::vector<unsigned long>& atoms, const char* name) {
  // Interning with only_if_exists False always yields an atom id to compare against the property's
  // ids.
  const Atom wanted = XInternAtom(display, name, False);
  for (unsigned long atom : atoms) {
    if (atom == wanted) return true;
  }
  return false;
}

}  // namespace

bool covers_monitor(Display* display, ::Window window) {
  // The full-screen state is checked first, so a window so marked counts even if it is also a dock
  // or desktop.
  const auto state = x_property(display, window, "_NET_WM_STATE", XA_ATOM);
  if (has_atom(display, state, "_NET_WM_STATE_FULLSCREEN")) return true;
  const auto type = x_property(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  if (has_atom(display, type, "_NET_WM_WINDOW_TYPE_DESKTOP") ||
      has_atom(display, type, "_NET_WM_WINDOW_TYPE_DOCK")) {
    return false;
  }
  // A title bar drawn by the window manager shows as frame extents.
  const auto frame = x_property(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  // Any non-zero edge means the window manager decorates it, so it is not treated as covering.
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
  // The monitor is the one under the window's centre.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display, x + attributes.width / 2,
                                                         y + attributes.height / 2);
  if (!monitor) return false;
  GdkRectangle bounds;
  gdk_monitor_get_geometry(monitor, &bounds);
  // GDK monitor geometry is in logical pixels while X coordinates are device pixels, so the bounds
  // are scaled: a monitor at logical (0,0,1920,1080) with scale 2 needs a window from (0,0) at
  // least 3840x2160.
  const int scale = gdk_monitor_get_scale_factor(monitor);
  // Reaching or passing every monitor edge counts, so a window larger than its monitor also covers
  // it.
  return x <= bounds.x * scale && y <= bounds.y * scale &&
         x + attributes.width >= (bounds.x + bounds.width) * scale &&
         y + attributes.height >= (bounds.y + bounds.height) * scale;
}

std::vector<Monitor> GtkPlatform::monitors(std::string_view label) {
  using R = std::vector<Monitor>;
  return main_.call<R>(
      [this, label = std::string(label)] {
        R out;
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return out;
        GdkMonitor* current = nullptr;
        // A current monitor is marked only when the labelled window exists and has a GdkWindow.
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
          // Both rectangles are reported in device pixels.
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
        // Properties of another program's window can raise X errors if it goes away mid-read; the
        // trap catches them, and any trapped error turns the whole answer into nullopt.
        gdk_x11_display_error_trap_push(gdk_display);
        const auto active =
            x_property(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        R out;
        // An active window of None gives an empty ForegroundWindow, while an absent property
        // leaves out as nullopt.
        if (!active.empty() && active[0] != None) {
          ForegroundWindow foreground;
          foreground.token = FocusToken{std::to_string(active[0])};
          for (auto& [label, window] : windows_) {
            GdkWindow* gdk = gtk_widget_get_window(window->window);
            if (gdk && GDK_WINDOW_XID(gdk) == active[0]) foreground.own = true;
          }
          // The program's own windows skip the coverage check.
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

}  // namespace kestro::gtk
