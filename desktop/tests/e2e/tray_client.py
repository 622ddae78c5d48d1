#!/usr/bin/python3
"""Reads and clicks the tray menu of the newest registered StatusNotifierItem over
com.canonical.dbusmenu, as a tray host would.
  tray_client.py menu            prints the visible items as JSON: [{"id": N, "label": "..."}]
  tray_client.py click LABEL     sends "clicked" to the visible item with that label"""
import json
import sys

import dbus

bus = dbus.SessionBus()


def menu_object():
    watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
    items = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                        dbus_interface=dbus.PROPERTIES_IFACE)
    if not items:
        raise SystemExit("no tray item registered")
    name, _, path = str(items[-1]).partition("/")
    item = bus.get_object(name, "/" + path)
    menu_path = item.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface=dbus.PROPERTIES_IFACE)
    return bus.get_object(name, menu_path)


def visible_items(menu):
    _, layout = menu.GetLayout(0, -1, ["label", "visible", "type"],
                               dbus_interface="com.canonical.dbusmenu")
    items = []
    for child in layout[2]:
        item_id, props = int(child[0]), child[1]
        if not bool(props.get("visible", True)):
            continue
        if str(props.get("type", "standard")) == "separator":
            items.append({"id": item_id, "label": None})
        else:
            items.append({"id": item_id, "label": str(props.get("label", ""))})
    return items


def main():
    menu = menu_object()
    if sys.argv[1] == "menu":
        print(json.dumps(visible_items(menu), ensure_ascii=False))
    elif sys.argv[1] == "click":
        for item in visible_items(menu):
            if item["label"] == sys.argv[2]:
                menu.Event(item["id"], "clicked", dbus.String("", variant_level=1), dbus.UInt32(0),
                           dbus_interface="com.canonical.dbusmenu")
                return
        raise SystemExit("no item labelled " + sys.argv[2])


if __name__ == "__main__":
    main()
