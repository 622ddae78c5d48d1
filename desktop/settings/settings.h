// Application settings as the pages see them: the AppSettings record they read and the patch
// they send, over the local settings (state/local_settings.h), the float, the shortcut and
// start at log-on. Every setting read or write takes the store lock for that one access;
// get_app_settings also holds the placement lock (placement before store).
// The JSON member names are contracts: never rename them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/util/json.h"
#include "desktop/state/local_settings.h"
#include "desktop/state/services.h"

namespace kestro {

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
// settings-changed is emitted. Window, tray and setting-write failures are ignored. A language
// or float on/off change is told to the state's listeners (the tray relabels).
Result<void, std::string> update_app_settings(AppServices& services, const AppSettingsPatch& patch);

}  // namespace kestro
