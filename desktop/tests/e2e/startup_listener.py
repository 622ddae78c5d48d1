#!/usr/bin/python3
"""Prints every startup-notification message sent to the root window, one a line
("remove: ID=..."), after a first line "ready". A message comes in 20-byte pieces: one
_NET_STARTUP_INFO_BEGIN, then _NET_STARTUP_INFO ones, from the same sender window, up to a
NUL byte (freedesktop startup-notification specification). Runs until it is ended."""
from Xlib import X, display

screen = display.Display()
root = screen.screen().root
root.change_attributes(event_mask=X.PropertyChangeMask)
begin = screen.intern_atom("_NET_STARTUP_INFO_BEGIN")
more = screen.intern_atom("_NET_STARTUP_INFO")
screen.sync()
print("ready", flush=True)

pending = {}
while True:
    event = screen.next_event()
    if event.type != X.ClientMessage or event.client_type not in (begin, more):
        continue
    sender = event.window.id
    if event.client_type == begin:
        pending[sender] = b""
    pending[sender] = pending.get(sender, b"") + bytes(event.data[1])
    if b"\0" in pending[sender]:
        print(pending.pop(sender).split(b"\0")[0].decode(), flush=True)
