// The tray icon as GtkPlatform keeps it. Loop thread only.
#pragma once

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "desktop/gtk/gtk_platform.h"

namespace kestro::gtk {

struct GtkPlatform::Tray {
  Tray() = default;
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;
  ~Tray() {
    if (indicator) g_object_unref(indicator);
  }

  GtkPlatform* owner = nullptr;
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
};

}  // namespace kestro::gtk
