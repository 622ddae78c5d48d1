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
#include "desktop/app/program.h"
#include "desktop/instance/instance_channel.h"
#include "desktop/instance/instance_messages.h"
#include "desktop/platform/gtk/gtk_platform.h"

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

}  // namespace

int main(int argc, char** argv) {
  // The web views never take browser arguments from the environment.
  ::unsetenv("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS");
  std::vector<std::string> args(argv + 1, argv + argc);
  bool automation = false;
  for (const std::string& arg : args) automation |= arg == "--automation";
  if (handed_over_early(args)) return 0;

  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "KESTRO.: cannot open the display\n");
    return 1;
  }
  // The start-up benchmark (scripts/bench-desktop.sh) asks for the first frame's time.
  const char* report_paint = std::getenv("KESTRO_BENCH_PAINT");
  kestro::gtk::GtkPlatform platform(
      {kestro::default_data_dir(), automation, report_paint != nullptr && *report_paint == '1'});
  kestro::ProgramOptions options;
  options.on_started = [&platform](kestro::AppRuntime& runtime) {
    platform.set_forwarded_calls([&runtime](const std::string& window, const std::string& command,
                                            const std::string& args_json) {
      kestro::Reply reply = runtime.call(window, command, args_json);
      return reply.ok ? std::pair(true, reply.json) : std::pair(false, reply.error);
    });
  };
  return kestro::run_program(platform, args, std::move(options));
}
