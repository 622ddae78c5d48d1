#include "desktop/state/app_state.h"

namespace kestro {

FloatPlacement read_placement(Store& store) {
  auto text = get_setting(store, kPlacementSetting);
  if (!text || !text->has_value()) return FloatPlacement{};
  return placement_from_json(**text).value_or(FloatPlacement{});
}

}  // namespace kestro
