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

// Parses text that this program wrote itself (a command's reply), where no member can stand
// twice: without parse_json_strict's check, which costs more than the parse on large replies.
Result<Json, std::string> parse_own_json(std::string_view text);

// A syntactically valid document together with the first member given twice in one of its
// objects, for callers whose error must say where the duplicate sits.
struct CheckedJson {
  Json value;
  std::optional<std::string> duplicate;  // the repeated member's name
  std::string duplicate_top_level;       // the outermost object's member that holds it
};
// Fails only on a syntax error, with the JSON library's description.
Result<CheckedJson, std::string> parse_json_checked(std::string_view text);

// The value, or JSON null when it is absent: how records send their optional members.
template <class T>
OrderedJson json_or_null(const std::optional<T>& value) {
  return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

// Reads a signed 64-bit integer: an integral JSON number in range. Fractional numbers,
// null, strings and other types give none.
std::optional<std::int64_t> json_to_int(const Json& value);

// "a string", "an integer", "a fractional number", ... for error descriptions.
std::string json_kind(const Json& value);

}  // namespace kestro
