// The bare WebKitGTK window that kestro's start-up is measured against: one window of the main
// window's size with one web view loading a tiny page, nothing else. The page reports from its
// first animation frame, as kestro's page does; the probe then prints "first-paint <µs>" at
// the next frame on screen (the same helper as kestro) and keeps running until it is ended.
// It draws the way kestro does (renderer.h), so the comparison shows kestro's own cost.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "desktop/gtk/first_paint.h"
#include "desktop/gtk/renderer.h"

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=utf-8><title>probe</title></head>"
    "<body style=\"margin:0;background:#0c1412;color:#f1f4ef;font:16px sans-serif\">"
    "<h1 style=\"padding:24px\">What should I do now?</h1>"
    "<script>requestAnimationFrame(() => "
    "window.webkit.messageHandlers.ready.postMessage(null));</script></body></html>";

void on_ready(WebKitUserContentManager*, JSCValue*, gpointer window) {
  kestro::gtk::report_first_paint(GTK_WIDGET(window));
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    g_printerr("desktop_probe: cannot open the display\n");
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "webkit probe");
  gtk_window_set_default_size(GTK_WINDOW(window), 1120, 780);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "ready");
  g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_ready), window);
  WebKitSettings* settings = webkit_settings_new();
  kestro::gtk::choose_renderer(settings);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                            "settings", settings, nullptr));
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
