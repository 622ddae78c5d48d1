#include "desktop/theme/theme.h"

#include "desktop/state/local_settings.h"

namespace kestro {

bool is_dark(AppServices& services) {
  std::string theme = get_text_setting(services.state, kThemeSetting);
  if (theme == "dark") return true;
  if (theme == "light") return false;
  // The desktop's colour-scheme preference needs no window to be asked, unlike a per-window
  // query; when nobody can tell, dark avoids a white flash in a dark room.
  return services.platform.system_prefers_dark().value_or(true);
}

std::uint32_t creation_background(AppServices& services) {
  return is_dark(services) ? kDarkBackground : kLightBackground;
}

void apply_window_theme(AppServices& services, std::string_view label, bool dark) {
  if (!services.platform.focus_token(label)) return;
  // Title bar, frame and the background that shows while the page repaints (a resize) follow
  // the page; the float's border is drawn by its page's frame.
  (void)services.platform.set_window_dark(label, dark, dark ? kDarkBackground : kLightBackground);
}

}  // namespace kestro
