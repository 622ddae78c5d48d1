/*
 * Decodes the pages' settings patch, builds the AppSettings record and applies a patch.
 * get_app_settings reads the task and reminder facts in a single store call, asks the notification
 * service only when a reminder is on, and reads the float and shortcut facts under the placement
 * lock before assembling the JSON. update_app_settings handles each present member in turn and
 * returns at the first failure, keeping the earlier writes. It emits settings-changed only after
 * every present member has gone through.
 */
#include "desktop/settings/settings.h"

#include <filesystem>
#include <system_error>

#include "core/engine/plan.h"
#include "core/store/daily_backups.h"
#include "core/store/preferences.h"
#include "core/store/repeat_rule.h"
#include "core/store/tasks.h"
#include "core/util/json_reader.h"
#include "desktop/float/float_window.h"
#include "desktop/state/identity.h"
#include "desktop/tray/shortcut.h"

namespace kestro {

Result<AppSettingsPatch, std::string> decode_app_settings_patch(const Json& value) {
  KESTRO_ASSIGN_OR_RETURN(JsonObjectReader object, JsonObjectReader::open(value));
  AppSettingsPatch patch;
  KESTRO_TRY(object.nullable("theme", patch.theme));
  KESTRO_TRY(object.nullable("language", patch.language));
  KESTRO_TRY(object.nullable("floatEnabled", patch.float_enabled));
  KESTRO_TRY(object.nullable("floatOnTop", patch.float_on_top));
  KESTRO_TRY(object.nullable("floatIntroDismissed", patch.float_intro_dismissed));
  KESTRO_TRY(object.nullable("autostart", patch.autostart));
  KESTRO_TRY(object.nullable("shortcutEnabled", patch.shortcut_enabled));
  KESTRO_TRY(object.nullable("onboarded", patch.onboarded));
  return patch;
}

namespace {

// The reason members are contracts with the pages: never rename their values.
OrderedJson shortcut_reason(ShortcutStatus status) {
  // Only called when the shortcut is unavailable, so any status other than kUnsupported reads as
  // "taken".
  return status == ShortcutStatus::kUnsupported ? "unsupported" : "taken";
}

OrderedJson blocked_reason(NotificationBlock blocked) {
  switch (blocked) {
    case NotificationBlock::kNoService:
      return "noService";
    case NotificationBlock::kRefused:
      return "refused";
    case NotificationBlock::kNone:
      break;
  }
  // kNone gives JSON null, so notificationsBlockedReason is null whenever nothing is blocked.
  return nullptr;
}

}  // namespace

OrderedJson get_app_settings(AppServices& services) {
  AppState& state = services.state;

  struct StoreFacts {
    bool reminders_on = false;
    bool any_task = false;
  };
  // Both facts come from one with_store call, so the store lock is taken once for them.
  StoreFacts facts = state.with_store([](Store& store) {
    StoreFacts read;
    auto prefs = load_preferences(store);
    // Preferences that are absent or unreadable count as reminders off, which skips the
    // notification query below.
    read.reminders_on = prefs && (prefs->reminder_morning || prefs->reminder_evening);
    // Any row at all, done or deleted too: someone who ever added a task has used the
    // program and must not be sent through onboarding again.
    if (auto stmt = store.db().prepare("SELECT EXISTS(SELECT 1 FROM task)")) {
      auto row = stmt->step();
      // Column 0 is read only when a row was actually stepped; a failed prepare or step leaves
      // any_task false.
      read.any_task = row && *row && stmt->get_int(0) != 0;
    }
    return read;
  });

  // This is asked after with_store has returned, so its wait of up to 2 seconds never holds the
  // store lock.
  const NotificationBlock blocked = facts.reminders_on
                                        ? services.notifications.notifications_blocked()
                                        : NotificationBlock::kNone;

  std::string theme = get_text_setting(state, kThemeSetting);
  std::string language = get_text_setting(state, kLanguageSetting);
  bool float_enabled = get_bool_setting(state, kFloatEnabledSetting);
  bool float_shown = float_visible(services);
  bool float_on_top = get_bool_setting(state, kFloatOnTopSetting);

  struct PlacementFacts {
    std::string mode;
    bool glass = false;
    bool intro_dismissed = false;
    bool autostart = false;
    bool shortcut_enabled = false;
    ShortcutStatus shortcut_status = ShortcutStatus::kActive;
  };
  // get_bool_setting inside this callback takes the store lock while the placement lock is held,
  // which keeps the placement-before-store order.
  PlacementFacts placed = services.float_model.with_placement([&](FloatPlacement& placement) {
    PlacementFacts read;
    read.mode = placement.daily() ? "daily" : "micro";
    read.glass = services.float_model.glass();
    read.intro_dismissed = get_bool_setting(state, kFloatIntroDismissedSetting);
    auto autostart = services.platform.autostart_enabled();
    // If autostart_enabled fails, autostart is reported as off.
    read.autostart = autostart && *autostart;
    read.shortcut_enabled = get_bool_setting(state, kShortcutEnabledSetting);
    read.shortcut_status = state.shortcut_status.load();
    return read;
  });

  OrderedJson json;
  json["theme"] = theme;
  json["language"] = language;
  json["floatEnabled"] = float_enabled;
  json["floatVisible"] = float_shown;
  json["floatOnTop"] = float_on_top;
  json["floatMode"] = placed.mode;
  json["floatGlass"] = placed.glass;
  json["floatIntroDismissed"] = placed.intro_dismissed;
  json["autostart"] = placed.autostart;
  json["shortcutEnabled"] = placed.shortcut_enabled;
  // A switched-off shortcut counts as available, so no reason is shown for it. For example,
  // enabled with kUnsupported gives false and the reason "unsupported".
  json["shortcutAvailable"] =
      placed.shortcut_enabled ? shortcut_available(placed.shortcut_status) : true;
  json["shortcutUnavailableReason"] =
      json["shortcutAvailable"] ? OrderedJson(nullptr) : shortcut_reason(placed.shortcut_status);
  json["version"] = identity::kVersion;
  // Any existing task marks the user as onboarded even when the stored setting is false.
  json["onboarded"] = facts.any_task || get_bool_setting(state, kOnboardedSetting);
  json["notificationsBlocked"] = blocked != NotificationBlock::kNone;
  json["notificationsBlockedReason"] = blocked_reason(blocked);
  json["trayAvailable"] = state.tray_host_present.load();
  std::error_code ec;
  // The error_code overload does not throw; on failure it yields an empty path, and both folders
  // then read as empty strings.
  const std::filesystem::path data_dir = services.data_dir.empty()
                                             ? services.data_dir
                                             : std::filesystem::absolute(services.data_dir, ec);
  json["dataFolder"] = data_dir.string();
  json["backupsFolder"] = data_dir.empty() ? std::string() : backups_dir(data_dir).string();
  // What the store refuses, for the page to say while the user types rather than after.
  OrderedJson limits;
  limits["titleChars"] = kMaxTitleChars;
  limits["repeatDaysMin"] = kMinRepeatDays;
  limits["repeatDaysMax"] = kMaxRepeatDays;
  json["limits"] = std::move(limits);
  return json;
}

Result<void, std::string> update_app_settings(AppServices& services,
                                              const AppSettingsPatch& patch) {
  AppState& state = services.state;
  if (patch.theme) {
    const std::string& theme = *patch.theme;
    // Validation comes before the write, so an unknown theme leaves this and every later member
    // unapplied.
    if (theme != "light" && theme != "system" && theme != "dark") {
      return unexpected(std::string("unknown theme"));
    }
    write_setting(state, kThemeSetting, theme);
  }
  if (patch.language) {
    const std::string& language = *patch.language;
    if (language != "en" && language != "hr" && language != "system") {
      return unexpected(std::string("unknown language"));
    }
    write_setting(state, kLanguageSetting, language);
    // Listeners are told after the write, so a listener that reads the language setting sees the
    // new value.
    state.changes.notify(StateChange::kLanguage);
  }
  if (patch.float_enabled) {
    write_bool_setting(state, kFloatEnabledSetting, *patch.float_enabled);
    if (*patch.float_enabled) {
      // A float created here stays hidden until its page calls window_ready.
      if (ensure_float(services) && float_visible(services)) show_float(services);
    } else {
      destroy_float(services);
    }
    // Sent for both on and off.
    state.changes.notify(StateChange::kFloatEnabled);
  }
  if (patch.float_on_top) set_float_on_top(services, *patch.float_on_top);
  if (patch.float_intro_dismissed) {
    write_bool_setting(state, kFloatIntroDismissedSetting, *patch.float_intro_dismissed);
  }
  if (patch.onboarded) {
    write_bool_setting(state, kOnboardedSetting, *patch.onboarded);
    // Only true rebuilds the plan; false just stores the setting. A rebuild failure still leaves
    // onboarded saved.
    if (*patch.onboarded) {
      LocalNow clock = services.clock();
      auto rebuilt =
          state.with_store([&](Store& store) { return rebuild_plan_if_untouched(store, clock); });
      if (!rebuilt) return unexpected(rebuilt.error().text());
      // Emitted after with_store has returned, because events must not be emitted inside the store
      // operation.
      services.events.emit(kEventDataChanged);
    }
  }
  if (patch.autostart) {
    // Autostart has no stored setting; get_app_settings reads the platform's own state back.
    auto done = *patch.autostart ? services.platform.enable_autostart()
                                 : services.platform.disable_autostart();
    if (!done) return unexpected(done.error());
  }
  if (patch.shortcut_enabled) {
    write_bool_setting(state, kShortcutEnabledSetting, *patch.shortcut_enabled);
    // Runs after the write, so it sees the new enabled value.
    sync_shortcut(services);
  }
  // Reached only when every present member succeeded; an empty patch still emits.
  services.events.emit(kEventSettingsChanged);
  return {};
}

}  // namespace kestro
