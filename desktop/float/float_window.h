// The float's native side above the platform seam: creating the window from the placement,
// showing and hiding it without taking the keyboard, switching modes and fitting its height,
// and lending it the keyboard while the user types into it.
//
// Window states: absent -> (ensure_float) hidden -> (window_ready / show_float) visible
// -> (hide_float, float_hide) hidden ...; destroy_float returns to absent. "float.enabled"
// stays "true" while the float is merely hidden. The mode changes only by float_set_mode.
// Invariants: the window's height is fixed to its mode's height (size limits min == max);
// the width stays within the mode's limits; the placement's x and y follow every move we
// make, and each move we make is bracketed by the moving flag.
// Locks: geometry before placement before store; window calls are made with no lock held
// except the geometry lock.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "desktop/float/float_model.h"
#include "desktop/state/services.h"

namespace kestro {

inline constexpr std::string_view kFloatLabel = "float";

// Width limits in logical pixels by mode (anything but "daily" is micro).
struct WidthLimits {
  double min;
  double max;
};
WidthLimits mode_width_limits(std::string_view mode);

// ---- Pure geometry ---------------------------------------------------------------------

// A logical length in physical pixels at `scale`, rounded, within the 32-bit range.
std::int32_t to_physical(double logical, double scale);
// `rect` held inside `area` (width and height shrink to the area's when larger).
Rect clamp_rect(Rect rect, const Rect& area);
// Where a float of the logical size `width` x `height` goes: the saved position on the
// monitor holding most of it (ties to the later monitor), else the bottom right corner of
// the current (else first) monitor's work area, 24 logical pixels in; none without monitors.
std::optional<Rect> choose_placement(std::optional<std::pair<std::int32_t, std::int32_t>> saved,
                                     const std::vector<Monitor>& monitors, double width,
                                     double height);

// ---- Operations --------------------------------------------------------------------------

// True when the float exists and is visible; a failing query counts as hidden.
bool float_visible(AppServices& services);
// Creates the float (hidden) unless it exists. Fails with the platform's text.
PlatformResult ensure_float(AppServices& services);
// Shows the float without taking the keyboard, emits settings-changed and tells the state's
// listeners (the tray relabels).
void show_float(AppServices& services);
// Hides the float and tells the state's listeners.
void hide_float(AppServices& services);
// Visible: hide. Otherwise store "float.enabled" = "true", ensure and show.
void toggle_float(AppServices& services);
// Closes the float for good (the feature was switched off). Failures are ignored.
void destroy_float(AppServices& services);
// Stores "float.onTop", clears the stepped-aside flag and applies it to an existing float.
void set_float_on_top(AppServices& services, bool on_top);

// Fits the float's height to `height` pixels of its page (held within 56..720, rounded up),
// which are more of the window's under a desktop text scale (Platform::page_zoom). Nothing
// happens when the float does not exist.
void float_fit(AppServices& services, double height);
// Switches to "micro" or "daily" and emits settings-changed; any other mode is ignored
// (success, nothing changes). Fails only when the window cannot be created.
PlatformResult float_set_mode(AppServices& services, std::string_view mode);
// The float was moved or resized: its client rectangle becomes the placement (x, y and the
// mode's width within its limits) and the placement is marked dirty. Ignored while we move
// the float ourselves, and when the rectangle cannot be read.
void float_moved(AppServices& services);
// The full-screen step-aside, once per background pass: only while "float.onTop" is on and the
// float is visible. A foreign foreground window covering its monitor suspends the float's
// always-on-top; the change alone is applied, so a refused call is tried again only after the
// next change.
void step_aside(AppServices& services);
// The off-screen rescue, once a minute: a float that overlaps no monitor's work area goes
// back to the bottom right of the current monitor, with its mode's size.
void keep_float_on_screen(AppServices& services);

// Lets the float take the keyboard, remembering the window that had it.
void request_float_input_focus(AppServices& services);
// Takes the keyboard away from the float again; with `return_focus`, the remembered window
// gets it back if it still exists.
void release_float_input_focus(AppServices& services, bool return_focus);

}  // namespace kestro
