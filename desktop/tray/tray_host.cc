/*
 * Keeps tray-host presence and the once-per-run hostless notice in two atomic flags of the state.
 */
#include "desktop/tray/tray_host.h"

#include "desktop/i18n/native_language.h"

namespace kestro {

void tray_host_changed(AppServices& services, bool present) {
  // The exchange returns the old value, so a repeated report emits nothing.
  if (services.state.tray_host_present.exchange(present) == present) return;
  services.events.emit(kEventSettingsChanged);
}

bool announce_running_without_tray(AppServices& services,
                                   const std::function<void(std::string, std::string)>& post) {
  if (services.state.tray_host_present.load()) return false;
  // Only the first caller sees false and posts, even when calls race.
  if (services.state.hostless_notice_sent.exchange(true)) return false;
  post(native_text(services.state, services.platform, "tray.hostless.title"),
       native_text(services.state, services.platform, "tray.hostless.body"));
  return true;
}

}  // namespace kestro
