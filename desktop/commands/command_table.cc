/*
 * Holds the fixed table of commands and derives from it the lookup by name and the per-window
 * permission grants. The dispatcher finds a spec with find_command, then checks Permissions built
 * once by from_table, where each spec's window bits grant its "allow-…" identifier to the "main"
 * label, the "float" label or both.
 */
#include "desktop/commands/command_table.h"

#include <algorithm>

namespace kestro {

namespace {

// Short names so the rows fit; each is the event text the dispatcher emits after success, and an
// empty slot in after_success emits nothing.
constexpr std::string_view kData = kEventDataChanged;
constexpr std::string_view kSettings = kEventSettingsChanged;
constexpr std::string_view kOpenView = kEventOpenView;

// The order follows the pages' own list of commands; the dispatcher looks names up, so the
// order carries no meaning beyond readability.
constexpr CommandSpec kCommands[] = {
    {"get_today", kBothWindows, {}, handlers::get_today},
    {"get_tasks", kMainWindow, {}, handlers::get_tasks},
    {"add_task", kBothWindows, {kData}, handlers::add_task},
    {"update_task", kMainWindow, {kData}, handlers::update_task},
    {"complete_task", kBothWindows, {kData}, handlers::complete_task},
    {"reopen_task", kBothWindows, {kData}, handlers::reopen_task},
    {"delete_task", kMainWindow, {kData}, handlers::delete_task},
    {"restore_task", kMainWindow, {kData}, handlers::restore_task},
    {"complete_win", kBothWindows, {kData}, handlers::complete_win},
    {"reopen_win", kBothWindows, {kData}, handlers::reopen_win},
    {"replace_win", kMainWindow, {kData}, handlers::replace_win},
    {"respond", kBothWindows, {kData}, handlers::respond},
    {"get_easy_plan", kMainWindow, {}, handlers::get_easy_plan},
    {"apply_easy_day", kMainWindow, {kData}, handlers::apply_easy_day},
    {"undo_easy_day", kMainWindow, {kData}, handlers::undo_easy_day},
    {"open_easy_day", kFloatWindow, {kOpenView}, handlers::open_easy_day},
    {"take_pending_view", kMainWindow, {}, handlers::take_pending_view},
    {"send_test_reminder", kMainWindow, {}, handlers::send_test_reminder},
    {"get_preferences", kMainWindow, {}, handlers::get_preferences},
    {"set_preferences", kMainWindow, {kData, kSettings}, handlers::set_preferences},
    {"get_app_settings", kBothWindows, {}, handlers::get_app_settings},
    {"update_app_settings", kBothWindows, {}, handlers::update_app_settings},
    {"apply_window_theme", kBothWindows, {}, handlers::apply_window_theme},
    {"window_ready", kBothWindows, {}, handlers::window_ready},
    {"open_main", kBothWindows, {}, handlers::open_main},
    {"float_set_mode", kFloatWindow, {}, handlers::float_set_mode},
    {"float_fit", kFloatWindow, {}, handlers::float_fit},
    {"float_hide", kFloatWindow, {kSettings}, handlers::float_hide},
    {"float_request_input_focus", kFloatWindow, {}, handlers::float_request_input_focus},
    {"float_release_input_focus", kFloatWindow, {}, handlers::float_release_input_focus},
    {"quit_app", kMainWindow, {}, handlers::quit_app},
};

}  // namespace

std::span<const CommandSpec> command_table() {
  return kCommands;
}

const CommandSpec* find_command(std::string_view name) {
  // A linear scan over the 31 rows; names must match exactly, so a hyphenated or differently cased
  // name is unknown.
  for (const auto& spec : kCommands) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

std::string permission_identifier(std::string_view command) {
  std::string id = "allow-" + std::string(command);
  // Every underscore is replaced, e.g. "float_request_input_focus" becomes
  // "allow-float-request-input-focus".
  std::replace(id.begin(), id.end(), '_', '-');
  return id;
}

Permissions Permissions::from_table() {
  Permissions permissions;
  for (const auto& spec : kCommands) {
    // kBothWindows is 3, both bits set, so such a command passes both tests and is granted to both
    // labels; a label with no granted command never gets an entry.
    if (spec.windows & kMainWindow) {
      permissions.grants_["main"].insert(permission_identifier(spec.name));
    }
    if (spec.windows & kFloatWindow) {
      permissions.grants_["float"].insert(permission_identifier(spec.name));
    }
  }
  return permissions;
}

bool Permissions::allows(std::string_view window, std::string_view command) const {
  auto it = grants_.find(window);
  // An unknown window label finds no entry and is refused; the command is turned into its
  // identifier the same way as at grant time, so the two compare alike.
  return it != grants_.end() && it->second.count(permission_identifier(command)) > 0;
}

std::set<std::string> Permissions::granted(std::string_view window) const {
  auto it = grants_.find(window);
  // Returns a copy of the set, so the caller cannot change the grants.
  return it == grants_.end() ? std::set<std::string>{} : it->second;
}

}  // namespace kestro
