// One window of GtkPlatform as the backend's source files share it. GTK thread only; owned by
// GtkPlatform's window map, the GTK widgets by the toplevel window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "desktop/gtk/gtk_platform.h"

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
  // Until then, configure events answer the program's own move or resize. The window manager
  // answers after the call has returned, often in steps (first the new size limits, then the
  // size); reporting those steps as the user's would store a size the program never asked for.
  // The answer that ends it early is the size asked for.
  gint64 own_move_until = 0;  // g_get_monotonic_time() microseconds
  int own_width = 0;          // logical pixels
  int own_height = 0;
  std::string page_uri;  // loaded again when the web process dies
  // Delivered with the page's first load, then gone (a reload asks for its data itself).
  std::shared_ptr<StartRecord> start_record;
  // When the web process died under this window, oldest first, within the crash-loop window.
  std::deque<gint64> crashes;
};

}  // namespace kestro::gtk
