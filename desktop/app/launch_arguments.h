// The `kestro` command line: what one launch asks for. Parsed once, before the display or the
// data folder is touched, so a usage error or --help never opens a window or creates a file.
// A second launch hands its arguments to the running instance, which parses them again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.h"

namespace kestro {

inline constexpr std::string_view kAutostartArgument = "--autostart";
inline constexpr std::string_view kQuitArgument = "--quit";
inline constexpr std::string_view kShowArgument = "--show";
inline constexpr std::string_view kToggleFloatArgument = "--toggle-float";
// Test runs only: lets WebDriver drive the windows. Not in --help.
inline constexpr std::string_view kAutomationArgument = "--automation";

// Why the arguments do not parse, as a message key of launch_messages.h with its parameters.
struct LaunchUsageError {
  std::string key;
  std::string first;   // the offending argument
  std::string second;  // the argument it conflicts with, when there is one
};

// What one launch asks for. At most one of autostart, quit, show and toggle_float is set;
// none is a plain launch (the main window).
struct LaunchArguments {
  bool autostart = false;
  bool quit = false;
  bool show = false;
  bool toggle_float = false;
  bool automation = false;
  bool help = false;
  bool version = false;

  // Every argument must be one of ours, matched exactly; repeating one is harmless. An unknown
  // argument comes first among the errors, then a second action.
  static Result<LaunchArguments, LaunchUsageError> parse(const std::vector<std::string>& args);
};

}  // namespace kestro
