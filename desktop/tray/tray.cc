#include "desktop/tray/tray.h"

#include "desktop/float/float_window.h"
#include "desktop/settings/settings.h"

namespace kestro {

std::vector<TrayMenuItem> build_tray_menu(AppServices& services) {
  const char* toggle_key = float_visible(services) ? "tray.hide" : "tray.show";
  NotificationPort& texts = services.notifications;
  return {
      {std::string(kTrayToggleFloat), texts.translate(toggle_key)},
      {std::string(kTrayOpenMain), texts.translate("tray.open")},
      {"", ""},
      {std::string(kTrayQuit), texts.translate("tray.quit")},
  };
}

void refresh_tray_menu(AppServices& services) {
  (void)services.platform.set_tray_menu(build_tray_menu(services));
}

void sync_shortcut(AppServices& services) {
  bool enabled = get_bool_setting(services.state, kShortcutEnabledSetting);
  services.platform.unregister_shortcut();
  // Presses reach the program's platform listener, which toggles the float.
  bool available = enabled ? services.platform.register_shortcut() : true;
  services.state.shortcut_available.store(available);
}

}  // namespace kestro
