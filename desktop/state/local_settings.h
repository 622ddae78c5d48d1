// The desktop program's own local settings: their keys and typed readers and writers over the
// store's setting table. Each read or write takes the store lock for that one access and no
// other lock; any thread. The keys are contracts (stored data): never rename them.
#pragma once

#include <string>
#include <string_view>

#include "desktop/state/app_state.h"

namespace kestro {

inline constexpr std::string_view kThemeSetting = "theme";
inline constexpr std::string_view kLanguageSetting = "language";
inline constexpr std::string_view kFloatEnabledSetting = "float.enabled";
inline constexpr std::string_view kFloatOnTopSetting = "float.onTop";
inline constexpr std::string_view kFloatIntroDismissedSetting = "float.introDismissed";
inline constexpr std::string_view kShortcutEnabledSetting = "shortcut.enabled";
inline constexpr std::string_view kOnboardedSetting = "onboarded";

// True only when the setting's text is exactly "true"; absent, other text or a store error
// give false.
bool get_bool_setting(AppState& state, std::string_view key);
// The setting's text, or "system" when it is absent or cannot be read.
std::string get_text_setting(AppState& state, std::string_view key);
// Stores the setting; a store error is ignored (the value simply stays as it was).
void write_setting(AppState& state, std::string_view key, std::string_view value);
void write_bool_setting(AppState& state, std::string_view key, bool value);

}  // namespace kestro
