/*
 * Builds the tray menu from float visibility and native-language labels and sets it on the tray
 * icon; a listener on the state's change notices rebuilds it each time, so the first item switches
 * between show and hide.
 */
#include "desktop/tray/tray.h"

#include "desktop/float/float_window.h"
#include "desktop/i18n/native_language.h"

namespace kestro {

std::vector<TrayMenuItem> build_tray_menu(AppServices& services) {
  // Visibility is read once per build, so each menu shows the float as it was when the notice
  // came.
  const char* toggle_key = float_visible(services) ? "tray.hide" : "tray.show";
  auto text = [&](std::string_view key) {
    return native_text(services.state, services.platform, key);
  };
  return {
      {std::string(kTrayToggleFloat), text(toggle_key)},
      {std::string(kTrayOpenMain), text("tray.open")},
      {"", ""},
      {std::string(kTrayQuit), text("tray.quit")},
  };
}

void refresh_tray_menu(AppServices& services) {
  (void)services.platform.set_tray_menu(build_tray_menu(services));
}

void follow_state_changes(AppServices& services) {
  // Every notice the state knows of changes either the first label or the language.
  services.state.changes.add([&services](StateChange) { refresh_tray_menu(services); });
}

}  // namespace kestro
