// FloatPlacement: where the float sits and how large it is in each mode, stored as JSON in
// the local setting "float.placement". Plain values; FloatModel keeps the live copy under its
// placement lock. The JSON member names are a contract (stored data): never rename them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

inline constexpr std::string_view kPlacementSetting = "float.placement";

struct FloatPlacement {
  std::optional<std::int32_t> x;  // physical pixels, left edge of the client area
  std::optional<std::int32_t> y;  // physical pixels, top edge of the client area
  std::string mode = "micro";     // "micro" or "daily"; anything else counts as micro
  double micro_width = 280;       // logical pixels
  double daily_width = 364;
  double micro_height = 120;
  double daily_height = 560;

  bool operator==(const FloatPlacement&) const = default;

  bool daily() const { return mode == "daily"; }
  double width() const { return daily() ? daily_width : micro_width; }
  double height() const { return daily() ? daily_height : micro_height; }
};

// The stored form: {"x","y","mode","micro_width","daily_width","micro_height","daily_height"}.
std::string placement_to_json(const FloatPlacement& placement);
// The placement stored in `text`; none when it is not such an object (x and y may be absent
// or null; every other member must be present with its type). Callers then use the default.
std::optional<FloatPlacement> placement_from_json(std::string_view text);

}  // namespace kestro
