// The windows of GtkPlatform: each a GtkWindow holding one WebKitWebView of the page, with
// its own content manager so that a page call knows its window.
//
// A window is mapped at once but far off-screen ("preparing"): a view that was never mapped
// never runs requestAnimationFrame, so its page could never report ready. While preparing it
// is override-redirect, so no window manager places it on screen (openbox would put it in a
// corner, where it shows without a compositor), and fully transparent as well. The first show
// unmaps it, hands it to the window manager and maps it where it belongs ("revealed"); from
// then on show and hide are plain.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/util/json.h"
#include "desktop/gtk/first_paint.h"
#include "desktop/gtk/gtk_platform.h"
#include "desktop/gtk/page_scheme.h"
#include "desktop/gtk/renderer.h"
#include "desktop/gtk/windows.h"
#include "desktop/platform/user_locale.h"

namespace kestro::gtk {

namespace {

constexpr int kOffscreen = -30000;
constexpr double kMemoryPollSeconds = 120;
// How long the window manager may take to answer the program's own move or resize.
constexpr gint64 kOwnMoveAnswer = 500 * G_TIME_SPAN_MILLISECOND;
// The page's message handlers; names are a contract with the page.
constexpr const char* kCallHandler = "kestro";
constexpr const char* kDragHandler = "kestroDrag";
// A page whose web process keeps dying is reloaded at most this often within the span; after
// that the window keeps its last frame rather than spin.
constexpr std::size_t kCrashReloads = 3;
constexpr gint64 kCrashSpan = 60 * G_TIME_SPAN_SECOND;

GdkRGBA rgba_of(std::uint32_t rgb, bool transparent) {
  return GdkRGBA{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0,
                 transparent ? 0.0 : 1.0};
}

int scale_of(GtkWidget* window) {
  return std::max(1, gtk_widget_get_scale_factor(window));
}

// The compositor's opacity hint on the toplevel; none removes it (fully opaque).
void set_x_opacity(GtkWidget* window, std::optional<unsigned long> opacity) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return;
  Display* display = GDK_WINDOW_XDISPLAY(gdk);
  const Atom atom = XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False);
  if (opacity) {
    XChangeProperty(display, GDK_WINDOW_XID(gdk), atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&*opacity), 1);
  } else {
    XDeleteProperty(display, GDK_WINDOW_XID(gdk), atom);
  }
}

// The colour an opaque window and its web view show wherever the page has not painted (before
// its first frame, in a fresh strip while it is resized): never white in the dark.
void set_background(GtkPlatform::Window& w, std::uint32_t rgb) {
  if (w.transparent) return;
  if (!w.background_css) {
    w.background_css = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(w.window),
                                   GTK_STYLE_PROVIDER(w.background_css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  char rule[64];
  g_snprintf(rule, sizeof rule, "window { background-color: #%06x; }", rgb & 0xffffff);
  gtk_css_provider_load_from_data(w.background_css, rule, -1, nullptr);
  if (w.view) {
    const GdkRGBA colour = rgba_of(rgb, false);
    webkit_web_view_set_background_color(w.view, &colour);
  }
}

std::string label_error(std::string_view label) {
  return "no window labelled " + std::string(label);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* window = static_cast<GtkPlatform::Window*>(data);
  window->owner->close_requested(window->label);
  return TRUE;  // the listener decides; an agreed close destroys the window itself
}

// GNOME's standard keys in the main window, taken before its page sees them: Ctrl+W asks to
// close the window as its close button does, Ctrl+Q to quit as the tray's Quit does.
gboolean on_main_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* window = static_cast<GtkPlatform::Window*>(data);
  if ((event->state & gtk_accelerator_get_default_mod_mask()) != GDK_CONTROL_MASK) return FALSE;
  switch (gdk_keyval_to_lower(event->keyval)) {
    case GDK_KEY_w:
      window->owner->close_requested(window->label);
      return TRUE;
    case GDK_KEY_q:
      if (PlatformListener* listener = window->owner->listener()) listener->quit_requested();
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* window = static_cast<GtkPlatform::Window*>(data);
  const GdkRectangle now{event->x, event->y, event->width, event->height};
  const GdkRectangle before = std::exchange(window->last, now);
  PlatformListener* listener = window->owner->listener();
  if (!window->revealed || !listener) return FALSE;
  if (g_get_monotonic_time() < window->own_move_until) {
    if (now.width == window->own_width && now.height == window->own_height) {
      window->own_move_until = 0;
    }
    return FALSE;
  }
  if (now.x != before.x || now.y != before.y) listener->window_moved(window->label);
  if (now.width != before.width || now.height != before.height) {
    listener->window_resized(window->label);
  }
  return FALSE;
}

// The page asks to move its window (null) or to resize it by a side edge ("left" or "right"):
// the window has no frame for the window manager to offer either. The window manager then
// follows the pointer and keeps the size limits; the result arrives as configure events.
void on_drag(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* window = static_cast<GtkPlatform::Window*>(data);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window->window));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GtkWindow* gtk_window = GTK_WINDOW(window->window);
  const guint32 time = gtk_get_current_event_time();
  JSCValue* message = result ? webkit_javascript_result_get_js_value(result) : nullptr;
  if (message && jsc_value_is_string(message)) {
    char* edge = jsc_value_to_string(message);
    const bool left = g_strcmp0(edge, "left") == 0;
    const bool right = g_strcmp0(edge, "right") == 0;
    g_free(edge);
    if (left || right) {
      gtk_window_begin_resize_drag(gtk_window, left ? GDK_WINDOW_EDGE_WEST : GDK_WINDOW_EDGE_EAST,
                                   1, x, y, time);
    }
    return;  // an edge we do not know starts nothing
  }
  gtk_window_begin_move_drag(gtk_window, 1, x, y, time);
}

// The JSON text of `value`, or none when the page's value has no JSON form (a cyclic
// object, a BigInt, a throwing toJSON). Any exception it raised is cleared.
std::optional<std::string> json_of(JSCValue* value) {
  char* json = jsc_value_to_json(value, 0);
  JSCContext* context = jsc_value_get_context(value);
  if (context) jsc_context_clear_exception(context);
  if (!json) return std::nullopt;
  std::string out = json;
  g_free(json);
  return out;
}

// The command name exactly as the page wrote it: read through its JSON form, which keeps an
// embedded NUL and escapes a lone surrogate (which the strict reader then refuses), where a
// plain C string would end at the NUL and let a shorter command through.
std::optional<std::string> command_name_of(JSCValue* command) {
  auto json = json_of(command);
  if (!json) return std::nullopt;
  auto parsed = parse_json_strict(*json);
  if (!parsed || !parsed->is_string()) return std::nullopt;
  return parsed->get<std::string>();
}

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                 gpointer data) {
  auto* window = static_cast<GtkPlatform::Window*>(data);
  JSCValue* command =
      jsc_value_is_object(message) ? jsc_value_object_get_property(message, "command") : nullptr;
  if (!command || !jsc_value_is_string(command)) {
    if (command) g_object_unref(command);
    webkit_script_message_reply_return_error_message(reply,
                                                     "a call needs a command name and its args");
    return TRUE;
  }
  const std::optional<std::string> name = command_name_of(command);
  g_object_unref(command);
  if (!name) {
    webkit_script_message_reply_return_error_message(reply, "the command name cannot be read");
    return TRUE;
  }
  std::string args_json;
  bool args_readable = true;
  if (JSCValue* args = jsc_value_object_get_property(message, "args")) {
    if (!jsc_value_is_undefined(args) && !jsc_value_is_null(args)) {
      // Unreadable arguments are refused: read as none, they would lift every limit a
      // command's arguments set.
      auto json = json_of(args);
      args_readable = json.has_value();
      if (json) args_json = std::move(*json);
    }
    g_object_unref(args);
  }
  if (!args_readable) {
    webkit_script_message_reply_return_error_message(
        reply, ("the arguments of `" + *name + "` cannot be read as JSON").c_str());
    return TRUE;
  }
  PlatformListener* listener = window->owner->listener();
  if (!listener) {
    webkit_script_message_reply_return_error_message(reply, "the program is not ready");
    return TRUE;
  }
  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  listener->page_message(window->label, *name, std::move(args_json),
                         PageReply([reply, context](bool ok, std::string text) {
                           MainThread::post([reply, context, ok, text = std::move(text)] {
                             if (ok) {
                               JSCValue* value = jsc_value_new_string(context, text.c_str());
                               webkit_script_message_reply_return_value(reply, value);
                               g_object_unref(value);
                             } else {
                               webkit_script_message_reply_return_error_message(reply,
                                                                                text.c_str());
                             }
                             webkit_script_message_reply_unref(reply);
                             g_object_unref(context);
                           });
                         }));
  return TRUE;
}

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended by the program";
  }
  return "ended";
}

// The page's process died (the page would stay a frozen frame): load the page again, unless it
// died too often lately or the program ended it itself.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto* window = static_cast<GtkPlatform::Window*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const gint64 now = g_get_monotonic_time();
  while (!window->crashes.empty() && now - window->crashes.front() > kCrashSpan) {
    window->crashes.pop_front();
  }
  if (window->crashes.size() >= kCrashReloads) {
    std::fprintf(stderr,
                 "KESTRO.: the page of window %s %s again; not reloading it (%zu times within "
                 "a minute)\n",
                 window->label.c_str(), termination_reason(reason), window->crashes.size() + 1);
    return;
  }
  window->crashes.push_back(now);
  std::fprintf(stderr, "KESTRO.: the page of window %s %s; reloading it\n", window->label.c_str(),
               termination_reason(reason));
  webkit_web_view_load_uri(window->view, window->page_uri.c_str());
}

// The automation session asks for a view to drive: the main window's, else any of ours.
WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<GtkPlatform*>(data)->automation_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "kestro");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), data);
}

}  // namespace

void GtkPlatform::close_requested(const std::string& label) {
  if (listener_ && listener_->close_requested(label)) destroy_on_main(label);
}

void GtkPlatform::destroy_on_main(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  std::unique_ptr<Window> window = std::move(it->second);
  windows_.erase(it);
  gtk_widget_destroy(window->window);
  if (listener_) listener_->window_closed(label);
}

WebKitWebView* GtkPlatform::automation_view() {
  auto main = windows_.find("main");
  if (main != windows_.end()) return main->second->view;
  return windows_.empty() ? nullptr : windows_.begin()->second->view;
}

void GtkPlatform::create_context() {
  const std::string base = (options_.data_dir / "webview").string();
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                      (base + "/cache").c_str(), nullptr);
  // Where WebKit's memory monitor runs (the program turns it off; a user can turn it back on),
  // the web process measures its own memory every 30 s by default, reading all of its smaps.
  // One small page changes slowly. The network process does the same; it starts with the first
  // page, after these settings.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
  webkit_website_data_manager_set_memory_pressure_settings(memory);
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data);
  // One page from memory: the smallest cache model is all it needs.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The page reads the user's language from navigator.languages; WebKit's own guess looks at
  // the locale only and would miss LANGUAGE, which the native texts follow. WebKit shows the
  // page only the first entry, so the one the native texts chose leads.
  const std::string chosen = user_locale_name(process_environment);
  if (!chosen.empty()) {
    std::vector<std::string> tags{language_tag(chosen)};
    for (const std::string& locale : preferred_locales(process_environment)) {
      if (locale != chosen) tags.push_back(language_tag(locale));
    }
    std::vector<const char*> list;
    for (const std::string& tag : tags) list.push_back(tag.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context, list.data());
  }
  register_page_scheme(context, [this](WebKitWebView* view) -> std::shared_ptr<StartRecord> {
    for (auto& [label, window] : windows_) {
      if (window->view == view) return std::exchange(window->start_record, nullptr);
    }
    return nullptr;
  });
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  context_ = context;
}

GtkPlatform::Window* GtkPlatform::find(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

PlatformResult GtkPlatform::on_main(std::function<PlatformResult()> work) {
  return main_.call<PlatformResult>(std::move(work),
                                    unexpected(std::string("the window system did not answer")));
}

PlatformResult GtkPlatform::with_window(std::string_view label, std::function<void(Window&)> work) {
  return on_main([this, label = std::string(label), work = std::move(work)]() -> PlatformResult {
    Window* window = find(label);
    if (!window) return unexpected(label_error(label));
    work(*window);
    return {};
  });
}

PlatformResult GtkPlatform::create_window(const WindowSpec& spec) {
  return on_main([this, spec] { return create_on_main(spec); });
}

PlatformResult GtkPlatform::create_on_main(const WindowSpec& spec) {
  if (find(spec.label)) return unexpected("a window labelled " + spec.label + " exists already");
  if (!context_) create_context();
  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->owner = this;
  w->label = spec.label;
  w->report_first_paint = options_.report_first_paint && spec.label == "main";
  w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(w->window);
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(std::lround(spec.width)),
                              static_cast<int>(std::lround(spec.height)));
  if (spec.min_width > 0 || spec.min_height > 0) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(std::lround(spec.min_width));
    geometry.min_height = static_cast<int>(std::lround(spec.min_height));
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_decorated(window, spec.decorated);
  gtk_window_set_resizable(window, spec.resizable);
  if (!spec.minimizable || !spec.maximizable) {
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  gtk_window_set_accept_focus(window, spec.focusable);
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_window_set_keep_above(window, spec.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, TRUE);      // until revealed
  gtk_window_set_gravity(window, GDK_GRAVITY_STATIC);  // positions name the client area
  w->transparent = spec.transparent && glass_supported();
  if (w->transparent) {
    GdkScreen* screen = gtk_widget_get_screen(w->window);
    gtk_widget_set_visual(w->window, gdk_screen_get_rgba_visual(screen));
    gtk_widget_set_app_paintable(w->window, TRUE);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kCallHandler,
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::kestro", G_CALLBACK(on_call), w);
  if (spec.label == "float") {
    webkit_user_content_manager_register_script_message_handler(content, kDragHandler);
    g_signal_connect(content, "script-message-received::kestroDrag", G_CALLBACK(on_drag), w);
  }
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "enable-write-console-messages-to-stdout", options_.automation ? TRUE : FALSE, nullptr);
  choose_renderer(settings);
  // A second window shares the first one's web process (much cheaper to start and hold).
  WebKitWebView* related = windows_.empty() ? nullptr : windows_.begin()->second->view;
  w->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", related ? nullptr : context_,
                   "related-view", related, "user-content-manager", content, "settings", settings,
                   "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  if (w->transparent) {
    const GdkRGBA clear = rgba_of(spec.background_rgb, true);
    webkit_web_view_set_background_color(w->view, &clear);
  } else {
    set_background(*w, spec.background_rgb);
  }
  g_signal_connect(w->view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(w->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), w);
  gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->view));
  g_signal_connect(w->window, "delete-event", G_CALLBACK(on_delete), w);
  if (spec.label == "main") {
    g_signal_connect(w->window, "key-press-event", G_CALLBACK(on_main_key), w);
  }
  g_signal_connect(w->window, "configure-event", G_CALLBACK(on_configure), w);

  w->page_uri = page_uri(spec.page, spec.label);
  if (listener_) w->start_record = listener_->page_loading(spec.label);
  webkit_web_view_load_uri(w->view, w->page_uri.c_str());
  gtk_widget_realize(w->window);
  gdk_window_set_override_redirect(gtk_widget_get_window(w->window), TRUE);
  set_x_opacity(w->window, 0);
  gtk_window_move(window, kOffscreen, kOffscreen);
  gtk_widget_show_all(w->window);
  windows_.emplace(spec.label, std::move(owned));
  return {};
}

bool GtkPlatform::window_exists(std::string_view label) {
  return main_.call<bool>([this, label = std::string(label)] { return find(label) != nullptr; },
                          false);
}

Result<bool, std::string> GtkPlatform::window_visible(std::string_view label) {
  using R = Result<bool, std::string>;
  return main_.call<R>(
      [this, label = std::string(label)]() -> R {
        Window* w = find(label);
        return w && w->revealed && gtk_widget_get_visible(w->window);
      },
      unexpected(std::string("the window system did not answer")));
}

// Where a window that was never shown appears: its target, else centred on the work area of
// the primary monitor.
static void place_for_reveal(GtkPlatform::Window& w) {
  GtkWindow* window = GTK_WINDOW(w.window);
  const int scale = scale_of(w.window);
  if (w.target) {
    gtk_window_move(window, w.target->x / scale, w.target->y / scale);
    return;
  }
  GdkDisplay* display = gtk_widget_get_display(w.window);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  gtk_window_move(window, area.x + std::max(0, (area.width - width) / 2),
                  area.y + std::max(0, (area.height - height) / 2));
}

static void reveal(GtkPlatform::Window& w, bool focus) {
  GtkWindow* window = GTK_WINDOW(w.window);
  if (!w.revealed) {
    gtk_widget_hide(w.window);
    gdk_window_set_override_redirect(gtk_widget_get_window(w.window), FALSE);
    place_for_reveal(w);
    gtk_window_set_skip_taskbar_hint(window, w.label == "float");
    set_x_opacity(w.window, std::nullopt);
    w.revealed = true;
  }
  gtk_window_set_focus_on_map(window, focus);
  gtk_widget_show(w.window);
  if (focus) {
    GdkWindow* gdk = gtk_widget_get_window(w.window);
    gtk_window_present_with_time(window, gdk ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME);
  }
  if (std::exchange(w.report_first_paint, false)) report_first_paint(w.window);
}

PlatformResult GtkPlatform::show_window(std::string_view label) {
  return with_window(label, [](Window& w) { reveal(w, true); });
}

PlatformResult GtkPlatform::show_window_without_focus(std::string_view label) {
  return with_window(label, [](Window& w) { reveal(w, false); });
}

PlatformResult GtkPlatform::hide_window(std::string_view label) {
  return with_window(label, [](Window& w) { gtk_widget_hide(w.window); });
}

PlatformResult GtkPlatform::unminimize_window(std::string_view label) {
  return with_window(label, [](Window& w) { gtk_window_deiconify(GTK_WINDOW(w.window)); });
}

PlatformResult GtkPlatform::focus_window(std::string_view label) {
  return with_window(label, [](Window& w) {
    GdkWindow* gdk = gtk_widget_get_window(w.window);
    gtk_window_present_with_time(GTK_WINDOW(w.window),
                                 gdk ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME);
  });
}

PlatformResult GtkPlatform::close_window(std::string_view label) {
  return on_main([this, label = std::string(label)]() -> PlatformResult {
    if (!find(label)) return unexpected(label_error(label));
    destroy_on_main(label);
    return {};
  });
}

PlatformResult GtkPlatform::set_always_on_top(std::string_view label, bool on_top) {
  return with_window(
      label, [on_top](Window& w) { gtk_window_set_keep_above(GTK_WINDOW(w.window), on_top); });
}

PlatformResult GtkPlatform::set_focusable(std::string_view label, bool focusable) {
  return with_window(label, [focusable](Window& w) {
    gtk_window_set_accept_focus(GTK_WINDOW(w.window), focusable);
  });
}

std::optional<Rect> GtkPlatform::client_rect(std::string_view label) {
  using R = std::optional<Rect>;
  return main_.call<R>(
      [this, label = std::string(label)]() -> R {
        Window* w = find(label);
        if (!w) return std::nullopt;
        if (!w->revealed && w->target) return w->target;
        GdkWindow* gdk = gtk_widget_get_window(w->window);
        if (!gdk) return std::nullopt;
        const int scale = scale_of(w->window);
        int x = 0;
        int y = 0;
        gdk_window_get_origin(gdk, &x, &y);
        return Rect{x * scale, y * scale, gdk_window_get_width(gdk) * scale,
                    gdk_window_get_height(gdk) * scale};
      },
      std::nullopt);
}

PlatformResult GtkPlatform::move_to_client_rect(std::string_view label, const Rect& target) {
  return with_window(label, [target](Window& w) {
    GtkWindow* window = GTK_WINDOW(w.window);
    const int scale = scale_of(w.window);
    const int width = std::max(1, target.width / scale);
    const int height = std::max(1, target.height / scale);
    gtk_window_resize(window, width, height);
    if (w.revealed) {
      w.own_move_until = g_get_monotonic_time() + kOwnMoveAnswer;
      w.own_width = width;
      w.own_height = height;
      gtk_window_move(window, target.x / scale, target.y / scale);
    } else {
      w.target = target;
    }
  });
}

PlatformResult GtkPlatform::set_size_limits(std::string_view label, const SizeLimits& limits) {
  return with_window(label, [limits](Window& w) {
    if (w.revealed) w.own_move_until = g_get_monotonic_time() + kOwnMoveAnswer;
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(std::lround(limits.min_width));
    geometry.min_height = static_cast<int>(std::lround(limits.min_height));
    geometry.max_width =
        limits.max_width > 0 ? static_cast<int>(std::lround(limits.max_width)) : G_MAXSHORT;
    geometry.max_height =
        limits.max_height > 0 ? static_cast<int>(std::lround(limits.max_height)) : G_MAXSHORT;
    gtk_window_set_geometry_hints(
        GTK_WINDOW(w.window), nullptr, &geometry,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  });
}

std::optional<double> GtkPlatform::window_scale(std::string_view label) {
  using R = std::optional<double>;
  return main_.call<R>(
      [this, label = std::string(label)]() -> R {
        Window* w = find(label);
        if (!w) return std::nullopt;
        return static_cast<double>(scale_of(w->window));
      },
      std::nullopt);
}

double GtkPlatform::page_zoom() {
  // WebKitGTK's font DPI under GTK 3: the screen's resolution, which includes GDK_DPI_SCALE.
  return main_.call<double>(
      [] {
        GdkScreen* screen = gdk_screen_get_default();
        return page_zoom_for_font_dpi(screen ? gdk_screen_get_resolution(screen) : -1);
      },
      1.0);
}

std::optional<FocusToken> GtkPlatform::focus_token(std::string_view label) {
  using R = std::optional<FocusToken>;
  return main_.call<R>(
      [this, label = std::string(label)]() -> R {
        Window* w = find(label);
        GdkWindow* gdk = w ? gtk_widget_get_window(w->window) : nullptr;
        if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return std::nullopt;
        return FocusToken{std::to_string(GDK_WINDOW_XID(gdk))};
      },
      std::nullopt);
}

PlatformResult GtkPlatform::set_window_dark(std::string_view label, bool dark,
                                            std::uint32_t background_rgb) {
  return with_window(label, [dark, background_rgb](Window& w) {
    // Window managers that draw title bars from the GTK theme read this hint.
    GdkWindow* gdk = gtk_widget_get_window(w.window);
    if (gdk && GDK_IS_X11_WINDOW(gdk)) {
      gdk_x11_window_set_theme_variant(gdk, const_cast<char*>(dark ? "dark" : "light"));
    }
    set_background(w, background_rgb);
  });
}

void GtkPlatform::broadcast_event(std::string_view event) {
  if (main_.stopped()) return;
  const std::string script = "window.dispatchEvent(new CustomEvent(\"kestro-event\", { detail: " +
                             nlohmann::json(std::string(event)).dump() + " }))";
  MainThread::post([this, script] {
    for (auto& [label, window] : windows_) {
      webkit_web_view_evaluate_javascript(window->view, script.c_str(), -1, nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    }
  });
}

// Besides a compositor, glass needs web views that draw with GL: drawn on the CPU, a
// translucent window blends every repaint over what it drew before, so a control fading out or
// a line of text changing leaves a box that grows more opaque each time.
bool GtkPlatform::glass_supported() {
  GdkScreen* screen = gdk_screen_get_default();
  return screen && gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen) &&
         gpu_render_node_present();
}

}  // namespace kestro::gtk
