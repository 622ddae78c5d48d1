// JSON reading helpers over nlohmann/json. Incoming JSON (command arguments, stored
// preferences) is parsed strictly: a member given twice in one object is an error, which
// the library alone would silently resolve to the last value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/util/result.h"

namespace kestro {

using Json = nlohmann::json;
// Records sent to the interface keep their members in a fixed order.
using OrderedJson = nlohmann::ordered_json;

// Parses `text`; the error is a description of the problem (syntax or a duplicate member).
Result<Json, std::string> parse_json_strict(std::string_view text);

// Reads a signed 64-bit integer: an integral JSON number in range. Fractional numbers,
// null, strings and other types give none.
std::optional<std::int64_t> json_to_int(const Json& value);

}  // namespace kestro
