// Window theme: whether new windows start dark, and the system-drawn parts of a window kept
// in step with its page. Reads the "theme" setting under the store lock; no other lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "desktop/state/services.h"

namespace kestro {

// The page's own background in each theme (--color-bg in ui/src/styles/tokens.css), so that
// nothing flashes while a page paints; a page test holds the two equal.
inline constexpr std::uint32_t kDarkBackground = 0x0c1412;
inline constexpr std::uint32_t kLightBackground = 0xf7f8f4;

// "dark" and "light" settings decide; anything else follows the system, and dark when the
// system cannot be asked.
bool is_dark(AppServices& services);
// The first background colour of a new window.
std::uint32_t creation_background(AppServices& services);
// Draws the system-drawn parts of window `label` dark or light. Failures are ignored; a
// window without a system handle is left alone.
void apply_window_theme(AppServices& services, std::string_view label, bool dark);

}  // namespace kestro
