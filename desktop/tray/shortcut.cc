#include "desktop/tray/shortcut.h"

#include "desktop/state/local_settings.h"

namespace kestro {

void sync_shortcut(AppServices& services) {
  bool enabled = get_bool_setting(services.state, kShortcutEnabledSetting);
  services.platform.unregister_shortcut();
  bool available = enabled ? services.platform.register_shortcut() : true;
  services.state.shortcut_available.store(available);
}

}  // namespace kestro
