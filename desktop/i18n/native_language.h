// The language of native texts (tray menu, notifications) for the running program: the
// "language" setting, else the platform's locale. Reads one setting under the store lock and
// asks the platform for its locale; no other lock; any thread. Texts are owned by the caller.
#pragma once

#include <string>
#include <string_view>

#include "desktop/platform/platform.h"
#include "desktop/state/app_state.h"

namespace kestro {

// "en" or "hr": the "language" setting ("system" when absent or unreadable) when it is exactly
// "en" or "hr", else the platform's locale (see resolve_language in translate.h).
std::string resolve_language(AppState& state, Platform& platform);

// `key` with no parameters in the native language; the key itself when the catalogue lacks it.
std::string native_text(AppState& state, Platform& platform, std::string_view key);

}  // namespace kestro
