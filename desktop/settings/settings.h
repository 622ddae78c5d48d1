// Application settings: the desktop program's own settings (look, language, float, shortcut,
// start at log-on, onboarding), their readers, the AppSettings record the pages read and the
// patch they send. Every setting read or write takes the store lock for that one access;
// get_app_settings also holds the placement lock (placement before store).
// The setting keys and the JSON member names are contracts: never rename them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.h"
#include "desktop/app/services.h"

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

// The partial update of update_app_settings; an empty member means "no change".
struct AppSettingsPatch {
  std::optional<std::string> theme;
  std::optional<std::string> language;
  std::optional<bool> float_enabled;
  std::optional<bool> float_on_top;
  std::optional<bool> float_intro_dismissed;
  std::optional<bool> autostart;
  std::optional<bool> shortcut_enabled;
  std::optional<bool> onboarded;
};

// Decodes the patch object: absent and null members are no change, unknown members are
// ignored. A member of the wrong JSON type (or a patch that is no object) fails with a
// description naming the member; nothing has been applied then.
Result<AppSettingsPatch, std::string> decode_app_settings_patch(const Json& value);

// The AppSettings record, members in contract order. Waits up to 2 seconds for the
// notification service when a reminder is on. Never fails: unreadable values take their
// defaults.
OrderedJson get_app_settings(AppServices& services);

// Applies the present members in the fixed order theme, language, floatEnabled, floatOnTop,
// floatIntroDismissed, onboarded, autostart, shortcutEnabled, then emits settings-changed.
// Fails with "unknown theme", "unknown language", the StoreError text of rebuilding today's
// plan, or the autostart mechanism's text; the steps before the failure stay applied and no
// settings-changed is emitted. Window, tray and setting-write failures are ignored.
Result<void, std::string> update_app_settings(AppServices& services, const AppSettingsPatch& patch);

}  // namespace kestro
