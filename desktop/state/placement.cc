/*
 * Converts FloatPlacement to and from its stored JSON text. placement_to_json writes all seven
 * members. placement_from_json parses strictly and decodes, turning any parse or decode failure
 * into none so that the caller uses the default placement.
 */
#include "desktop/state/placement.h"

#include <limits>

#include "core/util/json_reader.h"

namespace kestro {

std::string placement_to_json(const FloatPlacement& placement) {
  OrderedJson json;
  json["x"] = json_or_null(placement.x);
  json["y"] = json_or_null(placement.y);
  json["mode"] = placement.mode;
  json["micro_width"] = placement.micro_width;
  json["daily_width"] = placement.daily_width;
  json["micro_height"] = placement.micro_height;
  json["daily_height"] = placement.daily_height;
  return json.dump();
}

namespace {

// A coordinate outside the 32-bit range was not written by us; the placement is unreadable.
Result<std::optional<std::int32_t>, std::string> coordinate(const JsonObjectReader& object,
                                                            std::string_view name) {
  // The value is read as 64-bit so that an out-of-range number can be detected instead of
  // narrowed. For example, 3000000000 exceeds the 32-bit maximum of 2147483647 and fails.
  std::optional<std::int64_t> value;
  KESTRO_TRY(object.nullable(name, value));
  // An absent or null member gives an unset coordinate, not an error.
  if (!value) return std::optional<std::int32_t>();
  if (*value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return unexpected("member \"" + std::string(name) + "\": out of the 32-bit range");
  }
  return std::optional<std::int32_t>(static_cast<std::int32_t>(*value));
}

Result<FloatPlacement, std::string> decode_placement(const Json& value) {
  KESTRO_ASSIGN_OR_RETURN(JsonObjectReader object, JsonObjectReader::open(value));
  FloatPlacement placement;
  KESTRO_ASSIGN_OR_RETURN(placement.x, coordinate(object, "x"));
  KESTRO_ASSIGN_OR_RETURN(placement.y, coordinate(object, "y"));
  // mode is not checked against "micro" or "daily"; daily() treats any other text as micro.
  KESTRO_ASSIGN_OR_RETURN(placement.mode, object.required<std::string>("mode"));
  KESTRO_ASSIGN_OR_RETURN(placement.micro_width, object.required<double>("micro_width"));
  KESTRO_ASSIGN_OR_RETURN(placement.daily_width, object.required<double>("daily_width"));
  KESTRO_ASSIGN_OR_RETURN(placement.micro_height, object.required<double>("micro_height"));
  KESTRO_ASSIGN_OR_RETURN(placement.daily_height, object.required<double>("daily_height"));
  return placement;
}

}  // namespace

std::optional<FloatPlacement> placement_from_json(std::string_view text) {
  auto parsed = parse_json_strict(text);
  // Text that is not strict JSON gives none; the parse error text is dropped.
  if (!parsed) return std::nullopt;
  auto placement = decode_placement(*parsed);
  if (!placement) return std::nullopt;
  // Reached only when every member decoded; a decode error's text is dropped above.
  return std::move(placement).value();
}

}  // namespace kestro
