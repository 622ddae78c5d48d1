// Reading the X server directly where GDK has no call for it: window properties and whether
// another program's window fills its monitor. Loop thread only; the callers trap X errors.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace kestro::gtk {

// The X11 display under GDK; null in a Wayland session.
Display* x_display();
// The 32-bit items of property `name` on `window`; empty when absent or unreadable.
std::vector<unsigned long> x_property(Display* display, ::Window window, const char* name,
                                      Atom type);
// Whether `window` (another program's) is a full-screen window: so marked, or undecorated and
// covering its whole monitor.
bool covers_monitor(Display* display, ::Window window);

}  // namespace kestro::gtk
