#include "desktop/app/program.h"

#include <cstdio>
#include <utility>

#include "core/store/preferences.h"
#include "desktop/float/float_window.h"
#include "desktop/i18n/translate.h"
#include "desktop/state/local_settings.h"
#include "desktop/tray/shortcut.h"
#include "desktop/tray/tray.h"
#include "desktop/tray/tray_host.h"
#include "desktop/windows/main_window.h"

namespace kestro {

namespace {

constexpr const char* kTrayTooltip = "KESTRO.";
constexpr const char* kStartFailure = "error while building KESTRO.";

}  // namespace

FirstWindows decide_first_windows(bool float_enabled, bool autostart, bool reminders_enabled) {
  if (float_enabled) return FirstWindows{true, !autostart};
  return FirstWindows{false, !(autostart && reminders_enabled)};
}

bool reminders_enabled(AppState& state) {
  Preferences prefs = state.with_store([](Store& store) {
    auto loaded = load_preferences(store);
    return loaded ? *loaded : Preferences{};
  });
  return prefs.reminder_morning || prefs.reminder_evening;
}

// ---- ProgramListener ------------------------------------------------------------------------

void ProgramListener::page_message(std::string_view label, std::string command,
                                   std::string args_json, PageReply reply) {
  // The page listens by now: what it may have missed since its start record was made comes
  // again (a page that refetches once too often costs less than one left on stale data).
  for (const std::string& event : runtime_.start_records().page_spoke(label)) {
    runtime_.platform().broadcast_event(event);
  }
  runtime_.dispatcher().dispatch(std::string(label), std::move(command), std::move(args_json),
                                 [reply](Reply answer) {
                                   if (answer.ok) {
                                     reply.resolve(std::move(answer.json));
                                   } else {
                                     reply.reject(std::move(answer.error));
                                   }
                                 });
}

void ProgramListener::window_moved(std::string_view label) {
  if (label == kFloatLabel) float_moved(runtime_.services());
}

void ProgramListener::window_resized(std::string_view label) {
  if (label == kFloatLabel) float_moved(runtime_.services());
}

bool ProgramListener::close_requested(std::string_view label) {
  if (label != kFloatLabel) return true;
  // Closing the float only hides it; the feature stays on. With the main window gone too,
  // nothing of the program is left on screen.
  const bool last = !runtime_.platform().window_exists(kMainLabel);
  runtime_.start_action([this, last](AppServices& services) {
    hide_float(services);
    if (last) announce_hidden();
  });
  return false;
}

void ProgramListener::window_closed(std::string_view label) {
  runtime_.start_records().window_closed(label);
  Platform& platform = runtime_.platform();
  if (platform.window_exists(kMainLabel) || platform.window_exists(kFloatLabel)) {
    // A hidden float keeps the program running with no window on screen.
    if (!platform.window_exists(kMainLabel) && !float_visible(runtime_.services())) {
      announce_hidden();
    }
    return;
  }
  // The last window went: the program stays in the tray only for its reminders.
  if (reminders_enabled(runtime_.state())) {
    announce_hidden();
    return;
  }
  if (runtime_.float_model().placement_dirty.load()) {
    save_placement(runtime_.float_model(), runtime_.state());
  }
  platform.quit(0);
}

std::shared_ptr<StartRecord> ProgramListener::page_loading(std::string_view label) {
  return runtime_.start_records().prepare(runtime_.dispatcher(), label);
}

void ProgramListener::announce_hidden() {
  announce_running_without_tray(runtime_.services(), [this](std::string title, std::string body) {
    runtime_.reminders().post_toast(std::move(title), std::move(body));
  });
}

void ProgramListener::quit_requested() {
  quit_program();
}

void ProgramListener::tray_clicked() {
  runtime_.start_action([](AppServices& services) {
    if (get_bool_setting(services.state, kFloatEnabledSetting)) {
      toggle_float(services);
    } else {
      (void)show_main_window(services);
    }
  });
}

void ProgramListener::tray_item_chosen(std::string_view item_id) {
  if (item_id == kTrayOpenMain) {
    runtime_.start_action([](AppServices& services) { (void)show_main_window(services); });
  } else if (item_id == kTrayToggleFloat) {
    runtime_.start_action([](AppServices& services) { toggle_float(services); });
  } else if (item_id == kTrayQuit) {
    quit_program();
  }
}

void ProgramListener::shortcut_pressed() {
  runtime_.start_action([](AppServices& services) { toggle_float(services); });
}

void ProgramListener::shortcut_status_changed(ShortcutStatus status) {
  shortcut_settled(runtime_.services(), status);
}

void ProgramListener::tray_host_changed(bool present) {
  kestro::tray_host_changed(runtime_.services(), present);
}

void ProgramListener::notification_clicked(std::uint64_t id) {
  // A live toast opens the main window on an action thread of the runtime.
  (void)runtime_.reminders().notification_clicked(id);
}

void ProgramListener::second_launch(std::vector<std::string> args) {
  const auto launch = LaunchArguments::parse(args);
  // The launching side refused such arguments already; whatever sent these is not ours.
  if (!launch) return;
  if (launch->quit) {
    quit_program();
  } else if (launch->toggle_float) {
    runtime_.start_action([](AppServices& services) { toggle_float(services); });
  } else {
    runtime_.start_action([](AppServices& services) { (void)show_main_window(services); });
  }
}

void ProgramListener::quit_program() {
  save_placement(runtime_.float_model(), runtime_.state());
  runtime_.platform().quit(0);
}

// ---- run_program ------------------------------------------------------------------------------

int run_program(Platform& platform, const std::vector<std::string>& args, ProgramOptions options) {
  const auto parsed = LaunchArguments::parse(args);
  if (!parsed) return 2;
  const LaunchArguments& launch = *parsed;
  auto role = platform.claim_instance(args);
  if (role && *role == InstanceRole::kHandedOver) return 0;
  // Unsure to be the only instance, this one never runs: a second primary on the same data
  // would show every reminder twice and fight over the windows' state.
  if (!role) {
    platform.show_startup_error(role.error());
    return 1;
  }
  if (*role == InstanceRole::kUnanswered) {
    platform.show_startup_error(
        translate(resolve_language("system", platform.locale_name()), "startup.notAnswering"));
    return 1;
  }
  // A first instance told to quit has nothing to end: no window, no data folder.
  if (launch.quit) return 0;

  RuntimeOptions runtime_options;
  runtime_options.data_dir = options.data_dir.value_or(default_data_dir());
  runtime_options.clock = std::move(options.clock);
  const std::filesystem::path data_dir = runtime_options.data_dir;
  runtime_options.glass = platform.glass_supported();
  auto opened = AppRuntime::open(platform, std::move(runtime_options));
  if (!opened) {
    platform.show_startup_error(opened.error());
    return 1;
  }
  AppRuntime& runtime = **opened;
  AppServices& services = runtime.services();
  // The only instance now; a failure leaves unused indexes behind and is tried next start.
  (void)runtime.state().with_store([](Store& store) { return drop_retired_indexes(store); });
  ProgramListener listener(runtime);
  platform.set_listener(&listener);

  auto fail_start = [&](const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", kStartFailure, why.c_str());
    platform.show_startup_error(kStartFailure);
    platform.set_listener(nullptr);
    return 1;
  };

  if (auto tray = platform.create_tray(kTrayTooltip, build_tray_menu(services)); !tray) {
    return fail_start(tray.error());
  }
  sync_shortcut(services);

  // Toggling a float that is not there yet shows it, as the running program would.
  if (launch.toggle_float) write_bool_setting(runtime.state(), kFloatEnabledSetting, true);
  const FirstWindows first =
      launch.toggle_float
          ? FirstWindows{true, false}
          : decide_first_windows(get_bool_setting(runtime.state(), kFloatEnabledSetting),
                                 launch.autostart, reminders_enabled(runtime.state()));
  if (first.float_window) {
    if (auto made = ensure_float(services); !made) return fail_start(made.error());
  }
  if (first.main_window) {
    if (auto made = show_main_window(services); !made) return fail_start(made.error());
  }
  runtime.background().keep_daily_backups(data_dir);
  if (!runtime.background().start(std::move(options.background_sleep))) {
    return fail_start("the background worker did not start");
  }
  if (options.on_started) options.on_started(runtime);

  const int code = platform.run();

  // Actions and the worker use windows and the store; they end before the state does.
  runtime.join_actions();
  runtime.background().stop();
  if (runtime.float_model().placement_dirty.load()) {
    save_placement(runtime.float_model(), runtime.state());
  }
  platform.set_listener(nullptr);
  return code;
}

}  // namespace kestro
