// Life without a tray host: desktops that show no tray icons (GNOME without an extension)
// leave a program that keeps running for its reminders with no visible handle. This module
// follows whether a host is there and tells the user once per run how to get back and how to
// quit. Any thread; reads single settings and atomics of AppState, no other lock.
#pragma once

#include <functional>
#include <string>

#include "desktop/state/services.h"

namespace kestro {

// The platform told whether a tray host is there: stores it and tells the pages (Settings
// offers its own quit control while there is none).
void tray_host_changed(AppServices& services, bool present);

// Called when the last window closed and the program keeps running: without a tray host, and
// only the first time in this run, hands `post` the notice's title and body in the native
// language. Answers whether it did.
bool announce_running_without_tray(AppServices& services,
                                   const std::function<void(std::string, std::string)>& post);

}  // namespace kestro
