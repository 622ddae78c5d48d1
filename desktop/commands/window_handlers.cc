// Handlers over windows, settings and notifications: they act through the platform seam and
// the settings module, never holding a store lock across a window call.
#include "desktop/commands/command_table.h"
#include "desktop/float/float_window.h"
#include "desktop/settings/settings.h"
#include "desktop/theme/theme.h"
#include "desktop/windows/main_window.h"

namespace kestro::handlers {

namespace {

CommandResult null_reply() {
  return OrderedJson(nullptr);
}

CommandResult platform_reply(const PlatformResult& outcome) {
  if (!outcome) return unexpected(outcome.error());
  return null_reply();
}

}  // namespace

CommandResult open_easy_day(CommandCall& call) {
  call.services.state.set_pending_view("easy");
  // A failure leaves the pending view set: the main window takes it when it next starts.
  return platform_reply(show_main_window(call.services));
}

CommandResult take_pending_view(CommandCall& call) {
  auto view = call.services.state.take_pending_view();
  return view ? OrderedJson(*view) : OrderedJson(nullptr);
}

CommandResult send_test_reminder(CommandCall& call) {
  call.services.notifications.send_test_reminder();
  return null_reply();
}

CommandResult get_app_settings(CommandCall& call) {
  return kestro::get_app_settings(call.services);
}

CommandResult update_app_settings(CommandCall& call) {
  KESTRO_ASSIGN_OR_RETURN(const Json* value, call.args.value("patch"));
  auto patch = decode_app_settings_patch(*value);
  if (!patch) return unexpected(call.args.invalid("patch", patch.error()));
  auto applied = kestro::update_app_settings(call.services, *patch);
  if (!applied) return unexpected(applied.error());
  return null_reply();
}

CommandResult apply_window_theme(CommandCall& call) {
  KESTRO_ASSIGN_OR_RETURN(bool dark, call.args.boolean("dark"));
  kestro::apply_window_theme(call.services, call.window, dark);
  return null_reply();
}

CommandResult window_ready(CommandCall& call) {
  kestro::window_ready(call.services, call.window);
  return null_reply();
}

CommandResult open_main(CommandCall& call) {
  return platform_reply(show_main_window(call.services));
}

CommandResult float_set_mode(CommandCall& call) {
  KESTRO_ASSIGN_OR_RETURN(std::string mode, call.args.text("mode"));
  return platform_reply(kestro::float_set_mode(call.services, mode));
}

CommandResult float_fit(CommandCall& call) {
  KESTRO_ASSIGN_OR_RETURN(double height, call.args.number("height"));
  kestro::float_fit(call.services, height);
  return null_reply();
}

CommandResult float_hide(CommandCall& call) {
  hide_float(call.services);
  return null_reply();
}

CommandResult float_request_input_focus(CommandCall& call) {
  request_float_input_focus(call.services);
  return null_reply();
}

CommandResult float_release_input_focus(CommandCall& call) {
  KESTRO_ASSIGN_OR_RETURN(bool return_focus, call.args.boolean("returnFocus"));
  release_float_input_focus(call.services, return_focus);
  return null_reply();
}

// The Settings screen's own way out where no tray icon offers one: as the tray's quit item,
// the placement is kept and the loop ends with code 0 once this reply is on its way.
CommandResult quit_app(CommandCall& call) {
  save_placement(call.services.float_model, call.services.state);
  call.services.platform.quit(0);
  return null_reply();
}

}  // namespace kestro::handlers
