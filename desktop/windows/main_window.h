// The main window: brought to the front, or built hidden when it does not exist (its page
// then calls window_ready to be shown). Any thread; no AppState lock is held across window
// calls.
#pragma once

#include <string_view>

#include "desktop/state/services.h"

namespace kestro {

inline constexpr std::string_view kMainLabel = "main";

// Un-minimises, shows and focuses the main window, or builds it hidden. Fails with the
// platform's text when showing, focusing or building fails; un-minimising may fail quietly.
PlatformResult show_main_window(AppServices& services);
// The page of window `label` is ready: the float is shown without taking the keyboard and the
// state's listeners are told (the tray relabels); any other window is shown and focused.
// Failures are ignored.
void window_ready(AppServices& services, std::string_view label);

}  // namespace kestro
