#include "desktop/float/float_model.h"

#include <string>

#include "desktop/state/app_state.h"

namespace kestro {

FloatPlacement read_placement(Store& store) {
  auto text = get_setting(store, kPlacementSetting);
  if (!text || !text->has_value()) return FloatPlacement{};
  return placement_from_json(**text).value_or(FloatPlacement{});
}

void save_placement(FloatModel& model, AppState& state) {
  model.with_placement([&](FloatPlacement& live) {
    // Cleared first: a move that lands while we write marks it dirty again.
    model.placement_dirty.store(false);
    std::string text = placement_to_json(live);
    if (!state.with_store(
            [&](Store& store) { return set_setting(store, kPlacementSetting, text); })) {
      model.placement_dirty.store(true);
    }
  });
}

}  // namespace kestro
