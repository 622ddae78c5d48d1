#include "desktop/i18n/native_language.h"

#include "desktop/i18n/translate.h"
#include "desktop/state/local_settings.h"

namespace kestro {

std::string resolve_language(AppState& state, Platform& platform) {
  const std::string setting = get_text_setting(state, kLanguageSetting);
  // The locale is asked only when the setting leaves the choice to the system.
  if (setting == kLanguageEn || setting == kLanguageHr) return setting;
  return resolve_language(setting, platform.locale_name());
}

std::string native_text(AppState& state, Platform& platform, std::string_view key) {
  return translate(resolve_language(state, platform), key);
}

}  // namespace kestro
