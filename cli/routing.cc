#include "cli/routing.h"

#include <array>

#include "core/util/json.h"

namespace kestro::cli {
namespace {

// Commands whose whole effect is on windows or notifications of the running program; in a
// terminal they would reply success and change nothing. window_ready and apply_window_theme
// concern the calling window, and a terminal call has none: they stay harmless no-ops here.
constexpr std::array<std::string_view, 9> kDesktopOnly = {
    "open_main", "open_easy_day", "send_test_reminder",        "float_set_mode",
    "float_fit", "float_hide",    "float_request_input_focus", "float_release_input_focus",
    "quit_app",
};

// Settings members that the desktop program applies to itself as they are set.
constexpr std::array<const char*, 3> kDesktopSettings = {"autostart", "floatEnabled",
                                                         "shortcutEnabled"};

}  // namespace

bool desktop_only_command(std::string_view command) {
  for (std::string_view name : kDesktopOnly) {
    if (name == command) return true;
  }
  return false;
}

Route route_call(std::string_view command, std::string_view args_json) {
  if (desktop_only_command(command)) return Route::kDesktopOnly;
  if (command != "update_app_settings") return Route::kHere;
  auto args = parse_json_strict(args_json.empty() ? "{}" : args_json);
  if (!args || !args->is_object()) return Route::kHere;
  auto patch = args->find("patch");
  if (patch == args->end() || !patch->is_object()) return Route::kHere;
  for (const char* member : kDesktopSettings) {
    auto value = patch->find(member);
    if (value != patch->end() && !value->is_null()) return Route::kDesktopOnly;
  }
  return Route::kHere;
}

}  // namespace kestro::cli
