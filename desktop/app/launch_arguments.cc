/*
 * Maps each exact argument to a boolean member of LaunchArguments through a table. parse() checks
 * that every argument is known before setting any field, then rejects a second, different action.
 */
#include "desktop/app/launch_arguments.h"

#include <optional>

namespace kestro {

namespace {

struct Flag {
  std::string_view name;
  bool LaunchArguments::*field;
  bool action;  // actions exclude one another
};

constexpr Flag kFlags[] = {
    {kAutostartArgument, &LaunchArguments::autostart, true},
    {kQuitArgument, &LaunchArguments::quit, true},
    {kShowArgument, &LaunchArguments::show, true},
    {kToggleFloatArgument, &LaunchArguments::toggle_float, true},
    {kAutomationArgument, &LaunchArguments::automation, false},
    {"--help", &LaunchArguments::help, false},
    {"-h", &LaunchArguments::help, false},
    {"--version", &LaunchArguments::version, false},
    {"-V", &LaunchArguments::version, false},
};

const Flag* find_flag(std::string_view arg) {
  for (const Flag& flag : kFlags) {
    if (flag.name == arg) return &flag;
  }
  return nullptr;
}

}  // namespace

Result<LaunchArguments, LaunchUsageError> LaunchArguments::parse(
    const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    // This pass runs first, so `--quit --show -x` reports -x as unknown rather than reporting the
    // conflict.
    if (!find_flag(arg)) return unexpected(LaunchUsageError{"usage.unknownArgument", arg, {}});
  }
  LaunchArguments parsed;
  std::optional<std::string_view> action;
  for (const std::string& arg : args) {
    // Cannot be null: the first pass rejected every unknown argument.
    const Flag& flag = *find_flag(arg);
    // Only action flags conflict, and only with a different name, so `--show --show` parses; -h
    // and --help both just set help.
    if (flag.action && action && *action != flag.name) {
      return unexpected(LaunchUsageError{"usage.conflict", std::string(*action), arg});
    }
    if (flag.action) action = flag.name;
    parsed.*flag.field = true;
  }
  return parsed;
}

}  // namespace kestro
