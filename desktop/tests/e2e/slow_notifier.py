#!/usr/bin/python3
"""A notification server that holds every Notify call until told to answer: it follows the
published org.freedesktop.Notifications interface, prints "held" when a notification arrives,
and answers all held calls when a line arrives on its standard input. Runs on the bus named by
DBUS_SESSION_BUS_ADDRESS (a private bus of the test's own)."""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


class SlowNotifier(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.held = []
        self.next_id = 1

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("slow-notifier", "kestro-tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u",
                         async_callbacks=("reply", "error"))
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout, reply, error):
        self.held.append((reply, self.next_id))
        self.next_id += 1
        print("held " + summary, flush=True)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        pass

    def release(self, *_):
        line = sys.stdin.readline()
        for reply, notification_id in self.held:
            reply(dbus.UInt32(notification_id))
        self.held = []
        print("released", flush=True)
        return bool(line)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus)
    notifier = SlowNotifier(bus)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, notifier.release)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
