// Start-up measurement: prints "first-paint <microseconds since the epoch>" on standard output
// at the first frame a window paints once it is on screen with its page's content. The
// start-up benchmark (scripts/bench-desktop.sh) uses the same helper in kestro and in its bare
// WebKitGTK probe, so both are measured alike. GTK thread only; owns nothing.
#pragma once

#include <gtk/gtk.h>

#include <cstdio>

namespace kestro::gtk {

// Call once the window is visible to the user and its page reported that it drew content.
// A draw is queued so that a frame follows even when nothing else changes on screen.
inline void report_first_paint(GtkWidget* toplevel) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(toplevel);
  if (!clock) return;
  auto* handler = new gulong(0);
  *handler = g_signal_connect_data(
      clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* clock, gpointer data) {
        auto* id = static_cast<gulong*>(data);
        std::printf("first-paint %lld\n", static_cast<long long>(g_get_real_time()));
        std::fflush(stdout);
        g_signal_handler_disconnect(clock, *id);
      }),
      handler, [](gpointer data, GClosure*) { delete static_cast<gulong*>(data); },
      GConnectFlags(0));
  gtk_widget_queue_draw(toplevel);
}

}  // namespace kestro::gtk
