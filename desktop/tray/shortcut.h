// The global shortcut Ctrl+Alt+N, registered with the platform as "shortcut.enabled" says.
// Presses reach the platform listener, which toggles the float. Any thread; takes the store
// lock for one setting read.
#pragma once

#include "desktop/state/services.h"

namespace kestro {

// Registers the shortcut when "shortcut.enabled" is on (else unregisters it) and stores the
// outcome in the state's shortcut status. A pending registration stores nothing: the
// desktop's answer arrives later through shortcut_settled.
void sync_shortcut(AppServices& services);
// The desktop settled a pending registration (or changed its mind): stores the status and
// tells the pages. A shortcut switched off meanwhile stays reported as available.
void shortcut_settled(AppServices& services, ShortcutStatus status);
// What the settings report: available, and why not.
bool shortcut_available(ShortcutStatus status);

}  // namespace kestro
