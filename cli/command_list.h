// The text of `kestro-cli commands`: every command that `call` takes, with its arguments and
// the windows whose pages may call it. Pure; any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kestro::cli {

// The arguments of each command of the command table as the pages send them, keyed by the
// table's names; empty for a command that takes none. Holds every name of the table and no
// other: a test keeps the two in step.
const std::map<std::string_view, std::string_view>& command_arguments();

std::string commands_text(std::string_view language);

}  // namespace kestro::cli
