// What GtkPlatform reads of the user's environment: the locale and whether the desktop
// prefers a dark look.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "desktop/gtk/desktop_bus.h"
#include "desktop/gtk/gtk_platform.h"
#include "desktop/platform/user_locale.h"

namespace kestro::gtk {

std::string GtkPlatform::locale_name() {
  return user_locale_name(process_environment);
}

std::optional<bool> GtkPlatform::system_prefers_dark() {
  using R = std::optional<bool>;
  return main_.call<R>(
      [this]() -> R {
        // The desktop's own colour scheme, where its portal told one, decides over the theme.
        if (bus_ && bus_->scheme == 1) return true;
        if (bus_ && bus_->scheme == 2) return false;
        GtkSettings* settings = gtk_settings_get_default();
        if (!settings) return std::nullopt;
        gboolean prefer_dark = FALSE;
        char* theme = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                     &theme, nullptr);
        const bool dark_theme = theme && g_str_has_suffix(theme, "-dark");
        g_free(theme);
        return prefer_dark || dark_theme;
      },
      std::nullopt);
}

}  // namespace kestro::gtk
