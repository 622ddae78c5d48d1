// kestro-cli's own texts (help, usage errors, confirmations) in English and Croatian, beside
// the shared catalogue that words the planner itself. Compiled in and immutable; any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestro::cli {

using MessageParams = std::vector<std::pair<std::string, std::string>>;

// The text of `key` in `language` ("hr", else English), placeholders "{name}" filled from
// `params`. A key missing from the catalogue comes back as the key itself.
std::string message(std::string_view language, std::string_view key,
                    const MessageParams& params = {});

// Whether the catalogue has `key` (help topics are looked up this way).
bool has_message(std::string_view key);

}  // namespace kestro::cli
