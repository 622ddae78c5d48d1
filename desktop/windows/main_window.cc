#include "desktop/windows/main_window.h"

#include <algorithm>
#include <limits>

#include "desktop/float/float_window.h"
#include "desktop/state/identity.h"
#include "desktop/theme/theme.h"

namespace kestro {

namespace {

constexpr double kMinimumShareOfRoom = 0.9;

// The web view zooms the page by the desktop's text scale (Platform::page_zoom); the window
// grows with it, so that the page keeps the layout it has at its own size. Held within the
// smallest monitor's work area, the minimum with room for a title bar to spare.
void grow_with_page(WindowSpec& spec, Platform& platform) {
  const double zoom = platform.page_zoom();
  if (zoom == 1) return;
  double room_width = std::numeric_limits<double>::infinity();
  double room_height = room_width;
  for (const Monitor& monitor : platform.monitors(kMainLabel)) {
    if (!(monitor.scale > 0)) continue;
    room_width = std::min(room_width, monitor.work_area.width / monitor.scale);
    room_height = std::min(room_height, monitor.work_area.height / monitor.scale);
  }
  spec.width = std::min(spec.width * zoom, room_width);
  spec.height = std::min(spec.height * zoom, room_height);
  spec.min_width = std::min(spec.min_width * zoom, room_width * kMinimumShareOfRoom);
  spec.min_height = std::min(spec.min_height * zoom, room_height * kMinimumShareOfRoom);
}

}  // namespace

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
  grow_with_page(spec, platform);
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
