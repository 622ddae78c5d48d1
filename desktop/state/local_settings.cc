/*
 * Typed readers and writers for the local settings, each one a single with_store call over
 * get_setting or set_setting.
 */
#include "desktop/state/local_settings.h"

namespace kestro {

bool get_bool_setting(AppState& state, std::string_view key) {
  auto value = state.with_store([&](Store& store) { return get_setting(store, key); });
  // A store error and an absent row both give false, and so does any text other than exactly
  // "true", such as "1".
  return value && value->has_value() && **value == "true";
}

std::string get_text_setting(AppState& state, std::string_view key) {
  auto value = state.with_store([&](Store& store) { return get_setting(store, key); });
  // Both cases give "system", the fallback for theme and language.
  if (!value || !value->has_value()) return "system";
  return **value;
}

void write_setting(AppState& state, std::string_view key, std::string_view value) {
  (void)state.with_store([&](Store& store) { return set_setting(store, key, value); });
}

void write_bool_setting(AppState& state, std::string_view key, bool value) {
  write_setting(state, key, value ? "true" : "false");
}

}  // namespace kestro
