/*
 * Builds the text of the commands listing by walking the command table in its own order and
 * looking each name up in a fixed map of argument shapes. For each command it writes the name,
 * then its arguments or the localized "no arguments" text, then the windows from the spec's bit
 * flags, and a desktop-only note when the routing says so. The map is a function-local static
 * built on the first call; its views point at string literals, so they stay valid.
 */
#include "cli/command_list.h"

#include <map>

#include "cli/messages.h"
#include "cli/routing.h"
#include "desktop/commands/command_table.h"

namespace kestro::cli {

const std::map<std::string_view, std::string_view>& command_arguments() {
  static const std::map<std::string_view, std::string_view> kArguments = {
      {"get_today", R"({"available": minutes|null})"},
      {"get_tasks", ""},
      {"add_task", R"({"task": NewTask})"},
      {"update_task", R"({"id": text, "task": NewTask})"},
      {"complete_task", R"({"id": text})"},
      {"reopen_task", R"({"id": text})"},
      {"delete_task", R"({"id": text})"},
      {"restore_task", R"({"id": text})"},
      {"complete_win", R"({"slot": "task"|"health"|"good"})"},
      {"reopen_win", R"({"slot": text})"},
      {"replace_win", R"({"slot": text})"},
      {"respond", R"({"key": text, "eventType": "complete"|"postpone"|"dismiss"|"replace"})"},
      {"get_easy_plan", R"({"keep": [task ids]})"},
      {"apply_easy_day", R"({"keep": [task ids]})"},
      {"undo_easy_day", ""},
      {"open_easy_day", ""},
      {"take_pending_view", ""},
      {"send_test_reminder", ""},
      {"get_preferences", ""},
      {"set_preferences", R"({"preferences": Preferences})"},
      {"get_app_settings", ""},
      {"update_app_settings", R"({"patch": AppSettingsPatch})"},
      {"apply_window_theme", R"({"dark": boolean})"},
      {"window_ready", ""},
      {"open_main", ""},
      {"float_set_mode", R"({"mode": "micro"|"daily"})"},
      {"float_fit", R"({"height": number})"},
      {"float_hide", ""},
      {"float_request_input_focus", ""},
      {"float_release_input_focus", R"({"returnFocus": boolean})"},
      {"quit_app", ""},
  };
  return kArguments;
}

std::string commands_text(std::string_view language) {
  std::string out;
  for (const CommandSpec& spec : command_table()) {
    out += std::string(spec.name);
    // A name missing from the map prints the same as an entry with an empty string: the "no
    // arguments" text.
    auto args = command_arguments().find(spec.name);
    const bool has_args = args != command_arguments().end() && !args->second.empty();
    out += "  " + (has_args ? std::string(args->second) : message(language, "commands.noArgs"));
    std::string windows;
    // A command with both bits reads "main, float", one with only the float bit reads "float", and
    // one with neither leaves nothing after the colon.
    if (spec.windows & kMainWindow) windows = "main";
    if (spec.windows & kFloatWindow) windows += windows.empty() ? "float" : ", float";
    out += "  (" + message(language, "commands.windows") + ": " + windows;
    if (desktop_only_command(spec.name)) out += "; " + message(language, "commands.desktop");
    out += ")\n";
  }
  return out;
}

}  // namespace kestro::cli
