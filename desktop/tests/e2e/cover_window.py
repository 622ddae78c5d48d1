#!/usr/bin/python3
"""Another program's window for the step-aside test: a plain GTK window that takes one mode
per line on standard input and applies it:
  fullscreen   marked full screen (_NET_WM_STATE_FULLSCREEN)
  maximize     a maximised window with its title bar
  cover        no decorations, covering the whole monitor, not marked full screen
It starts in the mode given as its argument and prints its X window id once mapped."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401  (GdkX11: get_xid)

window = Gtk.Window(title="cover window")
window.set_default_size(400, 300)


def apply(mode):
    if mode == "fullscreen":
        window.set_decorated(True)
        window.fullscreen()
    elif mode == "maximize":
        window.unfullscreen()
        window.set_decorated(True)
        window.maximize()
    elif mode == "cover":
        window.unfullscreen()
        window.unmaximize()
        window.set_decorated(False)
        area = window.get_display().get_monitor(0).get_geometry()
        window.move(area.x, area.y)
        window.resize(area.width, area.height)
    else:
        print(f"unknown mode {mode}", file=sys.stderr)


def on_input(source, condition):
    line = source.readline()
    if not line:
        Gtk.main_quit()
        return False
    apply(line.strip())
    return True


def on_map(widget, event):
    print(widget.get_window().get_xid(), flush=True)


window.connect("map-event", on_map)
window.connect("destroy", Gtk.main_quit)
apply(sys.argv[1] if len(sys.argv) > 1 else "maximize")
window.show_all()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
Gtk.main()
