#include "desktop/tray/tray.h"

#include <thread>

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
  bool available = true;
  if (enabled) {
    // The press arrives on the platform's event thread; toggling waits on window calls that
    // need that very thread, so it runs on a thread of its own.
    available = services.platform.register_shortcut([services]() mutable {
      std::thread([services]() mutable { toggle_float(services); }).detach();
    });
  }
  services.state.shortcut_available.store(available);
}

}  // namespace kestro
