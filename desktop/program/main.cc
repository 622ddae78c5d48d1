// kestro: the desktop program on GTK. The program itself lives above the platform seam
// (run_program); this file builds the GTK backend, and wires what only this backend has: the
// commands that kestro-cli hands over through the instance socket, and WebDriver automation
// for test runs (--automation, see the README's test section).
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "desktop/app/launch_messages.h"
#include "desktop/app/program.h"
#include "desktop/gtk/gtk_platform.h"
#include "desktop/instance/instance_channel.h"
#include "desktop/instance/instance_messages.h"
#include "desktop/state/identity.h"

// Last: Xlib defines macros (None, Status, Bool) that other headers would trip over.
#include <X11/Xlib.h>

namespace {

// A second launch only hands its arguments to the running instance, and does so before it
// opens the display, which is most of what it would cost. Anything short of a delivered
// hand-over takes the normal way, where claiming the instance also waits for one that is
// still starting.
bool handed_over_early(const std::vector<std::string>& args) {
  using namespace std::chrono_literals;
  const kestro::InstancePaths paths = kestro::instance_paths(kestro::default_data_dir());
  return kestro::send_to_instance(paths.socket, kestro::encode_request(kestro::LaunchRequest{args}),
                                  10s)
      .has_value();
}

// The program is an X11 client everywhere: placement, keep-above, the foreground window and
// focus hand-back need X11, and in a Wayland session Xwayland provides it. The web processes
// inherit the environment, so they follow the same backend.
void require_x11_backend() {
  gdk_set_allowed_backends("x11");
  ::setenv("GDK_BACKEND", "x11", 1);
}

// WebKit watches the system's memory from a thread of its own that wakes every five seconds,
// the largest share of the program's idle CPU, so that its processes can drop caches when
// memory runs short. With one small page and the smallest cache model there is little to drop.
// Set before any thread starts (setenv is not safe beside a getenv); a user's own value stays.
void quiet_web_engine() {
  ::setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", 0);
}

// Asked before GTK starts, so that a missing X server gets our one line and not the
// toolkit's warnings (GTK's locale set-up alone can print some).
bool x_server_answers() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

// A launcher that started us with startup notification (a busy cursor, a spinning dock icon)
// waits for a window to map, and a launch that only hands its arguments over maps none: it
// says it is done itself, or the launcher waits for its time-out. Only such a launch opens
// the display for it.
void complete_launcher_startup() {
  const char* id = std::getenv("DESKTOP_STARTUP_ID");
  if (id == nullptr || *id == '\0') return;
  require_x11_backend();
  if (!x_server_answers() || !gdk_init_check(nullptr, nullptr)) return;
  gdk_notify_startup_complete();
  // A round trip, not a flush: the server drops what a client sent just before it went away.
  gdk_display_sync(gdk_display_get_default());
}

}  // namespace

int main(int argc, char** argv) {
  kestro::configure_store_library();
  // The web views never take browser arguments from the environment.
  ::unsetenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto launch = kestro::LaunchArguments::parse(args);
  if (!launch || launch->help) {
    const std::string language = kestro::launch_language(kestro::default_data_dir());
    if (!launch) {
      std::fputs(kestro::launch_usage_line(language, launch.error()).c_str(), stderr);
      return 2;
    }
    std::fputs(kestro::launch_help(language).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (launch->version) {
    std::printf("kestro %s\n", kestro::identity::kVersion);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (handed_over_early(args)) {
    complete_launcher_startup();
    return 0;
  }
  // Nothing runs that --quit could end: done, before a file is touched (the display only
  // for a launcher that waits on its startup notification).
  if (launch->quit) {
    complete_launcher_startup();
    return 0;
  }

  require_x11_backend();
  quiet_web_engine();
  // GTK takes none of our arguments: they were all checked above.
  int gtk_argc = 1;
  if (!x_server_answers() || !gtk_init_check(&gtk_argc, &argv)) {
    std::fputs(
        kestro::launch_no_display_line(kestro::launch_language(kestro::default_data_dir())).c_str(),
        stderr);
    return 1;
  }
  // The start-up benchmark (scripts/bench-desktop.sh) asks for the first frame's time.
  const char* report_paint = std::getenv("KESTRO_BENCH_PAINT");
  kestro::gtk::GtkPlatform platform({kestro::default_data_dir(), launch->automation,
                                     report_paint != nullptr && *report_paint == '1'});
  kestro::ProgramOptions options;
  options.on_started = [&platform](kestro::AppRuntime& runtime) {
    platform.set_forwarded_calls([&runtime](const std::string& window, const std::string& command,
                                            const std::string& args_json) {
      kestro::Reply reply = runtime.call(window, command, args_json);
      return reply.ok ? std::pair(true, reply.json) : std::pair(false, reply.error);
    });
  };
  const int code = kestro::run_program(platform, args, std::move(options));
  // GTK ends a launcher's startup notification when the first window maps (once); a run that
  // mapped none (handed over after all, or --quit with nothing to end) ends it here.
  gdk_notify_startup_complete();
  gdk_display_sync(gdk_display_get_default());
  return code;
}
