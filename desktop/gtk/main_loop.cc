// GtkPlatform's life: construction and tear-down, the GTK main loop, and quitting it.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <string>

#include "desktop/gtk/desktop_bus.h"
#include "desktop/gtk/gtk_platform.h"
#include "desktop/gtk/tray_icon.h"
#include "desktop/gtk/windows.h"

namespace kestro::gtk {

namespace {

// The application icon for every window, in each size the program carries built in (rendered
// from the same drawing as the installed icon, so a run from the build folder shows it too).
// None found leaves the window manager's default.
void set_default_window_icon() {
  constexpr const char* kFolder = "/app/kestro/desktop/window-icon/";
  char** names = g_resources_enumerate_children(kFolder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!names) return;
  GList* icons = nullptr;
  for (char** name = names; *name; ++name) {
    const std::string path = std::string(kFolder) + *name;
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(path.c_str(), nullptr)) {
      icons = g_list_append(icons, icon);
    }
  }
  g_strfreev(names);
  if (icons) gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

// Log-out, `kill` and Ctrl+C in a terminal: asked to end, the program quits as Ctrl+Q does
// (the float's place written, the store closed, the socket removed) instead of dying mid-way.
gboolean on_end_signal(gpointer data) {
  auto* platform = static_cast<GtkPlatform*>(data);
  if (PlatformListener* listener = platform->listener()) {
    listener->quit_requested();
  } else {
    platform->quit(0);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void GtkPlatform::set_listener(PlatformListener* listener) {
  listener_ = listener;
}

int GtkPlatform::run() {
  if (!quit_requested_) {
    guint sources[] = {g_unix_signal_add(SIGTERM, on_end_signal, this),
                       g_unix_signal_add(SIGINT, on_end_signal, this),
                       g_unix_signal_add(SIGHUP, on_end_signal, this)};
    running_ = true;
    gtk_main();
    running_ = false;
    for (guint source : sources) g_source_remove(source);
  }
  main_.stop();
  // The runtime behind the forwarded calls goes away once run() returns.
  std::lock_guard lock(forwarded_mutex_);
  forwarded_ = nullptr;
  return exit_code_;
}

void GtkPlatform::quit(int exit_code) {
  auto stop = [this, exit_code] {
    if (quit_requested_) return;
    quit_requested_ = true;
    exit_code_ = exit_code;
    if (running_) gtk_main_quit();
  };
  if (main_.here()) {
    stop();
  } else {
    MainThread::post(stop);
  }
}

void GtkPlatform::post(std::function<void()> task) {
  MainThread::post(std::move(task));
}

GtkPlatform::GtkPlatform(GtkPlatformOptions options) : options_(std::move(options)) {
  // The web process starts as soon as the first view exists; the context comes first.
  create_context();
  set_default_window_icon();
  start_desktop_bus();
}

GtkPlatform::~GtkPlatform() {
  instance_server_.reset();
  unregister_shortcut();
  stop_desktop_bus();
  remove_release_filter();
  for (auto& [label, window] : windows_) gtk_widget_destroy(window->window);
  windows_.clear();
  tray_.reset();
  if (context_) g_object_unref(context_);
  stop_notifications();
}

}  // namespace kestro::gtk
