#!/usr/bin/python3
"""A notification server for the test bus (org.freedesktop.Notifications) that keeps what it
was sent, hints included, for the test to read over org.kestro.TestNotifier.Shown (JSON).
  fake_notifier.py [--refuse]
--refuse answers every Notify with an error, as a server that turns the program away."""
import argparse
import json

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


class Notifier(dbus.service.Object):
    def __init__(self, bus, refuse):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.refuse = refuse
        self.shown = []

    @dbus.service.method(NAME, out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "kestro-tests", "1", "1.2")

    @dbus.service.method(NAME, out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces, icon, summary, body, actions, hints, timeout):
        if self.refuse:
            raise dbus.exceptions.DBusException("notifications from this application are off",
                                                name="org.freedesktop.Notifications.Error.Refused")
        self.shown.append({"app": str(app_name), "summary": str(summary), "body": str(body),
                           "hints": {str(k): str(v) for k, v in hints.items()
                                     if isinstance(v, dbus.String)}})
        return dbus.UInt32(len(self.shown))

    @dbus.service.method(NAME, in_signature="u")
    def CloseNotification(self, notification_id):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification_id, action):
        pass

    @dbus.service.method("org.kestro.TestNotifier", out_signature="s")
    def Shown(self):
        return json.dumps(self.shown, ensure_ascii=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--refuse", action="store_true")
    options = parser.parse_args()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    notifier = Notifier(bus, options.refuse)
    name = dbus.service.BusName(NAME, bus)
    GLib.MainLoop().run()
    del notifier, name


if __name__ == "__main__":
    main()
