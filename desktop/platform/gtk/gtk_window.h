// One window of GtkPlatform as its two source files share it. GTK thread only; owned by
// GtkPlatform's window map, the GTK widgets by the toplevel window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "desktop/platform/gtk/gtk_platform.h"

namespace kestro::gtk {

struct GtkPlatform::Window {
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() {
    if (background_css) g_object_unref(background_css);
  }

  GtkPlatform* owner = nullptr;
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool transparent = false;                  // glass: no background of its own
  GtkCssProvider* background_css = nullptr;  // the window's background, opaque windows only
  // Shown to the user at least once; before that it is mapped far off-screen.
  bool revealed = false;
  bool report_first_paint = false;  // at the reveal, for the start-up benchmark
  std::optional<Rect> target;       // where a window that is not revealed yet will appear
  GdkRectangle last{};              // the last configured geometry, to tell moves from resizes
};

}  // namespace kestro::gtk
