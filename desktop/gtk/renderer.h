// How the web views draw: with no GPU render node, GL would be software rendering (llvmpipe),
// which costs each web view more start-up time and memory than WebKit's own CPU drawing, so
// hardware acceleration is switched off there; a machine with a GPU keeps WebKit's default.
// Used by kestro and by the start-up benchmark's probe alike. Any thread; owns nothing.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <system_error>

namespace kestro::gtk {

inline bool gpu_render_node_present() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

inline void choose_renderer(WebKitSettings* settings) {
  static const bool gpu = gpu_render_node_present();
  if (!gpu) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

}  // namespace kestro::gtk
