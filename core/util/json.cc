/*
 * Parses JSON text in three ways: parse_json_checked runs the library parser with a callback that
 * tracks member names for each open object to find the first duplicate; parse_json_strict turns
 * that duplicate into an error; parse_own_json parses with no callback. json_to_int and json_kind
 * classify values for error wording.
 */
#include "core/util/json.h"

#include <set>
#include <vector>

namespace kestro {

Result<CheckedJson, std::string> parse_json_checked(std::string_view text) {
  CheckedJson checked;
  // Holds one set of member names for each object currently open, innermost last.
  std::vector<std::set<std::string>> open_objects;
  std::string top_level_member;
  auto callback = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key: {
        std::string key = parsed.get<std::string>();
        // A stack depth of 1 means the key belongs to the outermost object. For
        // {"a":{"b":1,"b":2}} the duplicate is "b" and duplicate_top_level is "a".
        if (open_objects.size() == 1) top_level_member = key;
        // Only the first duplicate found is recorded; later ones leave it unchanged.
        if (!open_objects.empty() && !open_objects.back().insert(key).second &&
            !checked.duplicate) {
          checked.duplicate = key;
          checked.duplicate_top_level = top_level_member;
        }
        break;
      }
      default:
        break;
    }
    // Returning true keeps every value, so the callback only observes the parse.
    return true;
  };
  checked.value = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
  if (checked.value.is_discarded()) {
    // Parse once more with exceptions to get the library's own description.
    try {
      Json unused = Json::parse(text.begin(), text.end());
      (void)unused;
    } catch (const Json::exception& e) {
      return unexpected(std::string(e.what()));
    }
    // Reached only if the second parse does not throw.
    return unexpected(std::string("invalid JSON"));
  }
  return checked;
}

Result<Json, std::string> parse_json_strict(std::string_view text) {
  KESTRO_ASSIGN_OR_RETURN(CheckedJson checked, parse_json_checked(text));
  if (checked.duplicate) return unexpected("duplicate member \"" + *checked.duplicate + "\"");
  return std::move(checked.value);
}

Result<Json, std::string> parse_own_json(std::string_view text) {
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return unexpected(std::string("invalid JSON"));
  return value;
}

std::optional<std::int64_t> json_to_int(const Json& value) {
  // The library may store a non-negative integer as unsigned, and is_number_integer is true for
  // those too, so they are excluded here. Unsigned values above INT64_MAX give none.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
  }
  return std::nullopt;
}

std::string json_kind(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      // An integer that json_to_int cannot represent gets its own wording.
      return json_to_int(value) ? "an integer" : "an integer out of range";
    case Json::value_t::number_float:
      return "a fractional number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unreadable value";
  }
}

}  // namespace kestro
