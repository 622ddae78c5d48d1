#include "desktop/state/placement.h"

#include <limits>

#include "core/util/json.h"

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

// x and y: absent or null is none; anything else must be an integer in the 32-bit range.
bool read_coordinate(const Json& object, const char* name, std::optional<std::int32_t>& out) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return true;
  auto value = json_to_int(*it);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  out = static_cast<std::int32_t>(*value);
  return true;
}

bool read_size(const Json& object, const char* name, double& out) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_number()) return false;
  out = it->get<double>();
  return true;
}

}  // namespace

std::optional<FloatPlacement> placement_from_json(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& object = *parsed;
  FloatPlacement placement;
  if (!read_coordinate(object, "x", placement.x) || !read_coordinate(object, "y", placement.y)) {
    return std::nullopt;
  }
  auto mode = object.find("mode");
  if (mode == object.end() || !mode->is_string()) return std::nullopt;
  placement.mode = mode->get<std::string>();
  if (!read_size(object, "micro_width", placement.micro_width) ||
      !read_size(object, "daily_width", placement.daily_width) ||
      !read_size(object, "micro_height", placement.micro_height) ||
      !read_size(object, "daily_height", placement.daily_height)) {
    return std::nullopt;
  }
  return placement;
}

}  // namespace kestro
