// The global shortcut Ctrl+Alt+N, registered with the platform as "shortcut.enabled" says.
// Presses reach the platform listener, which toggles the float. Any thread; takes the store
// lock for one setting read.
#pragma once

#include "desktop/state/services.h"

namespace kestro {

// Registers the shortcut when "shortcut.enabled" is on (else unregisters it) and stores
// whether that worked in the shortcut-available flag.
void sync_shortcut(AppServices& services);

}  // namespace kestro
