// Handing the keyboard to another program's window (X11 only): the float gives it back to the
// window that had it.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <string>

#include "desktop/gtk/gtk_platform.h"
#include "desktop/gtk/x11_queries.h"

namespace kestro::gtk {

namespace {

::Window window_of(const FocusToken& token) {
  // The token holds the window id as decimal text. Text that is no number, or too large for
  // unsigned long, gives None; leading digits are enough, so 123x reads as 123.
  try {
    return static_cast<::Window>(std::stoul(token.value));
  } catch (...) {
    return None;
  }
}

}  // namespace

PlatformResult GtkPlatform::give_focus(const FocusToken& token) {
  const ::Window handle = window_of(token);
  // A bad token is rejected before any work is posted to the main loop.
  if (handle == None) return unexpected(std::string("no such window"));
  return on_main([handle]() -> PlatformResult {
    Display* display = x_display();
    if (!display) return unexpected(std::string("no X11 display"));
    GdkDisplay* gdk_display = gdk_display_get_default();
    // The trap catches X errors, such as BadWindow for a closed window, so that the default
    // handler does not deal with them; the pop then returns the code of what was caught.
    gdk_x11_display_error_trap_push(gdk_display);
    // Source 2 (a pager): window managers honour it without focus-stealing checks.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = handle;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    // data.l[0] is the source indication and data.l[1] the timestamp, as the _NET_ACTIVE_WINDOW
    // message defines them.
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    // The message goes to the root window with the substructure masks so that the window manager
    // receives it.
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
        // A handle of 0 is None, which is what a bad token gives.
        if (!display || handle == 0) return false;
        GdkDisplay* gdk_display = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk_display);
        XWindowAttributes attributes;
        const Status found = XGetWindowAttributes(display, handle, &attributes);
        const bool failed = gdk_x11_display_error_trap_pop(gdk_display) != 0;
        // XGetWindowAttributes returns zero on failure, and either that or a trapped error means
        // the window is not there.
        return found != 0 && !failed;
      },
      false);
}

}  // namespace kestro::gtk
