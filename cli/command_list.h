// The text of `kestro-cli commands`: every command that `call` takes, with its arguments and
// the windows whose pages may call it. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestro::cli {

std::string commands_text(std::string_view language);

}  // namespace kestro::cli
