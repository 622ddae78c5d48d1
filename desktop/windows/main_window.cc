#include "desktop/windows/main_window.h"

#include "desktop/float/float_window.h"
#include "desktop/state/identity.h"
#include "desktop/theme/theme.h"

namespace kestro {

PlatformResult show_main_window(AppServices& services) {
  Platform& platform = services.platform;
  if (platform.window_exists(kMainLabel)) {
    (void)platform.unminimize_window(kMainLabel);
    KESTRO_TRY(platform.show_window(kMainLabel));
    return platform.focus_window(kMainLabel);
  }
  WindowSpec spec;
  spec.label = std::string(kMainLabel);
  spec.title = identity::kMainWindowTitle;
  spec.width = 1120;
  spec.height = 780;
  spec.min_width = 760;
  spec.min_height = 560;
  spec.background_rgb = creation_background(services);
  return platform.create_window(spec);
}

void window_ready(AppServices& services, std::string_view label) {
  if (label == kFloatLabel) {
    if (!services.float_model.show_on_ready.load()) return;
    (void)services.platform.show_window_without_focus(label);
    services.state.changes.notify(StateChange::kFloatShown);
    return;
  }
  (void)services.platform.show_window(label);
  (void)services.platform.focus_window(label);
}

}  // namespace kestro
