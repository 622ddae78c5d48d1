// The texts `kestro` writes to the terminal before any window exists (--help, usage errors,
// no X server), in English and Croatian, and the language they are written in. Compiled in and
// immutable; any thread. These sit beside the shared catalogue, which words the planner itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/app/launch_arguments.h"

namespace kestro {

// "en" or "hr" for texts written before the store is opened: the "language" setting read from
// an existing data file without writing anything, else the environment (LANGUAGE, then the
// locale).
std::string launch_language(const std::filesystem::path& data_dir);

// The whole --help text, ending in a newline.
std::string launch_help(std::string_view language);

// One line for standard error, e.g. `kestro: unknown argument "-x"; try 'kestro --help'`.
// Control characters of the arguments show as U+FFFD, so an argument cannot drive the terminal.
std::string launch_usage_line(std::string_view language, const LaunchUsageError& error);

// One line for standard error when no X server answers: the program needs one and kestro-cli
// serves the terminal.
std::string launch_no_display_line(std::string_view language);

}  // namespace kestro
