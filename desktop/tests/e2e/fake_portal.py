#!/usr/bin/python3
"""A desktop portal for the test bus (org.freedesktop.portal.Desktop) with the two interfaces
the program uses, as published: Settings (ReadOne, Read, SettingChanged) for the appearance
colour scheme, and GlobalShortcuts (CreateSession and BindShortcuts answered by a Response
signal on the request object, Activated for presses). A test drives it over
org.kestro.TestPortal on the same object.
  fake_portal.py [--color-scheme N] [--without-readone] [--decline]
--without-readone answers only the older Read; --decline answers BindShortcuts with code 2."""
import argparse
import json
import time

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
CONTROL = "org.kestro.TestPortal"
APPEARANCE = "org.freedesktop.appearance"


def request_path(sender, token):
    return "%s/request/%s/%s" % (PATH, sender.lstrip(":").replace(".", "_"), token)


class Portal(dbus.service.Object):
    def __init__(self, bus, options):
        super().__init__(bus, PATH)
        self.bus = bus
        self.options = options
        self.scheme = options.color_scheme
        self.sessions = []  # session object paths, newest last
        self.bound = []  # what BindShortcuts received

    def respond(self, path, code, results):
        # The answer comes after the call returned, as a real portal's does.
        def send():
            message = dbus.lowlevel.SignalMessage(path, "org.freedesktop.portal.Request", "Response")
            message.append(dbus.UInt32(code), dbus.Dictionary(results, signature="sv"),
                           signature="ua{sv}")
            self.bus.send_message(message)
            return False
        GLib.timeout_add(50, send)

    # ---- Settings ----
    def _value(self, namespace, key):
        if namespace == APPEARANCE and key == "color-scheme":
            return dbus.UInt32(self.scheme)
        raise dbus.exceptions.DBusException("no such setting",
                                            name="org.freedesktop.portal.Error.NotFound")

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        if self.options.without_readone:
            raise dbus.exceptions.DBusException("unknown method",
                                                name="org.freedesktop.DBus.Error.UnknownMethod")
        return self._value(namespace, key)

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        # The older method wraps the value in one variant more.
        return dbus.UInt32(self._value(namespace, key), variant_level=2)

    @dbus.service.signal(SETTINGS, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    # ---- GlobalShortcuts ----
    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender")
    def CreateSession(self, options, sender=None):
        path = request_path(sender, str(options["handle_token"]))
        session = "%s/session/%s/%s" % (PATH, sender.lstrip(":").replace(".", "_"),
                                        str(options["session_handle_token"]))
        self.sessions.append(session)
        self.respond(path, 0, {"session_handle": dbus.String(session)})
        return dbus.ObjectPath(path)

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        path = request_path(sender, str(options["handle_token"]))
        for shortcut_id, props in shortcuts:
            self.bound.append({"session": str(session), "id": str(shortcut_id),
                               **{str(k): str(v) for k, v in props.items()}})
        if self.options.decline:
            self.respond(path, 2, {})
        else:
            self.respond(path, 0, {"shortcuts": dbus.Array(
                [(s_id, {"description": props.get("description", ""),
                         "trigger_description": "Ctrl+Alt+N"}) for s_id, props in shortcuts],
                signature="(sa{sv})")})
        return dbus.ObjectPath(path)

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return dbus.UInt32(1)

    # ---- Test control ----
    @dbus.service.method(CONTROL, in_signature="u")
    def SetColorScheme(self, scheme):
        self.scheme = int(scheme)
        self.SettingChanged(APPEARANCE, "color-scheme", dbus.UInt32(self.scheme))

    @dbus.service.method(CONTROL, in_signature="s")
    def Activate(self, shortcut_id):
        session = self.sessions[-1] if self.sessions else "/"
        self.Activated(dbus.ObjectPath(session), shortcut_id, dbus.UInt64(int(time.time() * 1000)),
                       dbus.Dictionary({}, signature="sv"))

    @dbus.service.method(CONTROL, out_signature="s")
    def Bound(self):
        return json.dumps(self.bound)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--color-scheme", type=int, default=0)
    parser.add_argument("--without-readone", action="store_true")
    parser.add_argument("--decline", action="store_true")
    options = parser.parse_args()
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    portal = Portal(bus, options)
    name = dbus.service.BusName(PORTAL, bus)
    GLib.MainLoop().run()
    del portal, name


if __name__ == "__main__":
    main()
