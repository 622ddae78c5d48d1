// kestro: the desktop program. Start-up order matters for the first paint: the single-instance
// check comes before GTK, the web context right after gtk_init, and nothing slow runs on the
// GTK thread while the first page loads.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/store/store.h"
#include "desktop/app/identity.h"
#include "desktop/app/main_window.h"
#include "desktop/commands/dispatcher.h"
#include "desktop/float/float_window.h"
#include "desktop/notify/notifications.h"
#include "desktop/notify/reminder_icon.h"
#include "desktop/platform/gtk/gtk_platform.h"
#include "desktop/program/desktop_shell.h"
#include "desktop/program/instance_channel.h"
#include "desktop/program/instance_messages.h"
#include "desktop/settings/settings.h"
#include "desktop/tray/tray.h"

namespace kestro {
namespace {

using namespace std::chrono_literals;

// A second launch waits this long for the first one to answer (it may be starting itself).
constexpr auto kHandOverWait = 10s;

struct Arguments {
  std::vector<std::string> all;
  bool quit = false;
  bool autostart = false;
  // WebDriver may drive the windows. Only test runs pass it (see the README's test section).
  bool automation = false;
};

Arguments parse_arguments(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    args.all.push_back(arg);
    args.quit |= arg == "--quit";
    args.autostart |= arg == "--autostart";
    args.automation |= arg == "--automation";
  }
  return args;
}

// The start-up error: the same text on standard error and in a message box, then exit 1.
int fail_start(const std::string& text, bool gtk_ready) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (gtk_ready) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_CLOSE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), identity::kMainWindowTitle);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
  return 1;
}

// Hands this launch's arguments to the running instance. A first instance that is still
// starting may not listen yet: try again until it does.
int hand_over(const InstancePaths& paths, const Arguments& args) {
  const std::string request = encode_request(LaunchRequest{args.all});
  const auto deadline = std::chrono::steady_clock::now() + kHandOverWait;
  for (;;) {
    auto reply = send_to_instance(paths.socket, request, kHandOverWait);
    if (reply) return 0;
    if (reply.error().kind != SendFailure::kNoInstance ||
        std::chrono::steady_clock::now() > deadline) {
      std::fprintf(stderr, "%s: %s\n", identity::kMainWindowTitle, reply.error().text.c_str());
      return 1;
    }
    std::this_thread::sleep_for(50ms);
  }
}

void write_icon(const std::filesystem::path& path) {
  const auto bytes = reminder_icon_png();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Runs `action` on a short-lived thread: window actions wait on the GTK thread, so they never
// run on it.
template <class F>
void on_action_thread(F action) {
  std::thread(std::move(action)).detach();
}

int run(int argc, char** argv) {
  ::unsetenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
  const Arguments args = parse_arguments(argc, argv);
  const std::filesystem::path data_dir = default_data_dir();
  const InstancePaths paths = instance_paths(data_dir);

  // A first instance asked to quit has nothing to do: no window, no data folder.
  if (args.quit) {
    (void)send_to_instance(paths.socket, encode_request(LaunchRequest{args.all}), kHandOverWait);
    return 0;
  }

  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    return fail_start("cannot create the data directory " + data_dir.string() + ": " + ec.message(),
                      gtk_init_check(&argc, &argv));
  }
  auto lock = InstanceLock::try_acquire(paths.lock);
  if (!lock) return fail_start(lock.error(), gtk_init_check(&argc, &argv));
  if (!lock->has_value()) return hand_over(paths, args);

  if (!gtk_init_check(&argc, &argv)) return fail_start("cannot open the display", false);

  DesktopShell shell;
  const std::filesystem::path icon = data_dir / kReminderIconFile;
  write_icon(icon);
  gtk::GtkPlatform platform({data_dir.string(), args.automation, icon.string()}, shell);

  auto store = open_store(data_dir);
  if (!store) return fail_start(store.error().text(), true);
  FloatPlacement placement = read_placement(*store);
  AppState state(std::move(store).value(), std::move(placement), platform.composited());

  // Filled once the services exist; a clicked toast before that has nothing to open.
  AppServices* services_ptr = nullptr;
  Notifications notifications(state, platform, data_dir, [&services_ptr] {
    if (services_ptr) (void)show_main_window(*services_ptr);
  });
  AppServices services{state, platform, shell, notifications};
  services_ptr = &services;
  Dispatcher dispatcher(services);
  shell.attach(services, platform, dispatcher);

  auto server = InstanceServer::start(paths.socket, [&shell](const std::string& request) {
    return shell.handle_instance_request(request);
  });
  if (!server) return fail_start("cannot serve the instance socket: " + server.error(), true);

  TrayHandlers tray;
  tray.on_menu_item = [&services, &shell](const std::string& id) {
    if (id == kTrayOpenMain) {
      on_action_thread([services]() mutable { (void)show_main_window(services); });
    } else if (id == kTrayToggleFloat) {
      on_action_thread([services]() mutable { toggle_float(services); });
    } else if (id == kTrayQuit) {
      shell.quit();
    }
  };
  tray.on_left_click = [&services] {
    on_action_thread([services]() mutable {
      if (get_bool_setting(services.state, kFloatEnabledSetting)) {
        toggle_float(services);
      } else {
        (void)show_main_window(services);
      }
    });
  };
  if (auto created =
          platform.create_tray(identity::kMainWindowTitle, build_tray_menu(services), tray);
      !created) {
    return fail_start("error while building KESTRO.: " + created.error(), true);
  }
  sync_shortcut(services);

  // The first window.
  PlatformResult first;
  if (get_bool_setting(state, kFloatEnabledSetting)) {
    first = ensure_float(services);
    if (first && !args.autostart) first = show_main_window(services);
  } else if (!(args.autostart && reminders_enabled(state))) {
    first = show_main_window(services);
  }
  if (!first) return fail_start("error while building KESTRO.: " + first.error(), true);

  gtk_main();

  platform.loop_ended();
  shell.detach();
  if (state.placement_dirty.load()) save_placement(state);
  server->reset();
  return 0;
}

}  // namespace
}  // namespace kestro

int main(int argc, char** argv) {
  return kestro::run(argc, argv);
}
