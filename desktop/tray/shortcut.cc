#include "desktop/tray/shortcut.h"

#include "desktop/i18n/native_language.h"
#include "desktop/state/local_settings.h"

namespace kestro {

void sync_shortcut(AppServices& services) {
  if (!get_bool_setting(services.state, kShortcutEnabledSetting)) {
    services.platform.unregister_shortcut();
    services.state.shortcut_status.store(ShortcutStatus::kActive);
    return;
  }
  // Registering again while registered keeps the one registration, and a grab that failed
  // before is tried again; a desktop that asks the user is not asked twice.
  const ShortcutStatus status = services.platform.register_shortcut(
      native_text(services.state, services.platform, "shortcut.description"));
  if (status != ShortcutStatus::kPending) services.state.shortcut_status.store(status);
}

void shortcut_settled(AppServices& services, ShortcutStatus status) {
  if (status == ShortcutStatus::kPending) return;
  if (!get_bool_setting(services.state, kShortcutEnabledSetting)) return;
  services.state.shortcut_status.store(status);
  services.events.emit(kEventSettingsChanged);
}

bool shortcut_available(ShortcutStatus status) {
  return status == ShortcutStatus::kActive || status == ShortcutStatus::kPending;
}

}  // namespace kestro
