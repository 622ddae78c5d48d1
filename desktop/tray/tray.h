// The tray menu and the global shortcut as the settings and the float drive them. The tray
// icon itself is created at start-up; here it only gets fresh menus. Any thread may call
// these; they take no AppState lock beyond single setting reads.
// The item ids are a contract with the tray's handlers: never rename them.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/app/services.h"

namespace kestro {

inline constexpr std::string_view kTrayToggleFloat = "toggle-float";
inline constexpr std::string_view kTrayOpenMain = "open-main";
inline constexpr std::string_view kTrayQuit = "quit";

// The menu for the current language and float visibility: toggle-float, open-main, a
// separator (empty id), quit.
std::vector<TrayMenuItem> build_tray_menu(AppServices& services);
// Sets a fresh menu on the tray icon; failures are ignored and leave the old menu.
void refresh_tray_menu(AppServices& services);
// Registers Ctrl+Alt+N when "shortcut.enabled" is on (else unregisters it) and stores
// whether that worked in the shortcut-available flag. Presses reach the platform listener.
void sync_shortcut(AppServices& services);

}  // namespace kestro
