// The tray menu: its items in the current language and float visibility, and the listener
// that sets a fresh menu whenever the float is shown, hidden, switched on or off, or the
// language changes. The tray icon itself is created at start-up. Any thread may call these;
// they take no AppState lock beyond single setting reads.
// The item ids are a contract with the tray's handlers: never rename them.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/state/services.h"

namespace kestro {

inline constexpr std::string_view kTrayToggleFloat = "toggle-float";
inline constexpr std::string_view kTrayOpenMain = "open-main";
inline constexpr std::string_view kTrayQuit = "quit";

// The menu for the current language and float visibility: toggle-float, open-main, a
// separator (empty id), quit.
std::vector<TrayMenuItem> build_tray_menu(AppServices& services);
// Sets a fresh menu on the tray icon; failures are ignored and leave the old menu.
void refresh_tray_menu(AppServices& services);
// Refreshes the menu on every change notice of `services.state`. `services` must outlive
// every notice (the runtime calls this once while it is built).
void follow_state_changes(AppServices& services);

}  // namespace kestro
