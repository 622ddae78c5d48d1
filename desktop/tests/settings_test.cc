// Application settings through the command layer: the record of a fresh installation, the
// patch's fixed step order with what stays applied after each failure, and the effects that
// reach the platform (float window, tray menu, shortcut, autostart).
#include <gmock/gmock.h>

#include "desktop/settings/settings.h"
#include "desktop/tests/command_fixture.h"
#include "desktop/tray/shortcut.h"

namespace kestro {
namespace {

using testing::CommandTest;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kData;
using testing::kSettings;
using ::testing::Not;

class SettingsTest : public CommandTest {
 protected:
  // Splices patch_json unparsed into the arguments as the "patch" member, so patch("main", "{}")
  // sends {"patch":{}}; malformed text reaches the command's own argument check as written.
  Reply patch(std::string_view window, const std::string& patch_json) {
    return call(window, "update_app_settings", R"({"patch":)" + patch_json + "}");
  }
  // Reads the settings record through the main window and parses it, so each call is a fresh read
  // and triggers whatever queries a read makes.
  Json settings() { return Json::parse(ok("main", "get_app_settings")); }
  // Returns an empty string when the tray has no menu, so label checks never read front() of an
  // empty list.
  std::string first_tray_label() {
    auto menu = platform_.tray_menu();
    return menu.empty() ? "" : menu.front().label;
  }
};

TEST_F(SettingsTest, FreshInstallation) {
  // Both folders in the record derive from the fixture's temporary directory: a folder /tmp/x
  // yields dataFolder "/tmp/x" and backupsFolder "/tmp/x/backups".
  const std::string folder = dir_.path().string();
  EXPECT_EQ(ok("float", "get_app_settings"),
            R"({"theme":"system","language":"system","floatEnabled":false,"floatVisible":false,)"
            R"("floatOnTop":false,"floatMode":"micro","floatGlass":false,)"
            R"("floatIntroDismissed":false,"autostart":false,"shortcutEnabled":false,)"
            R"("shortcutAvailable":true,"shortcutUnavailableReason":null,"version":"0.3.0",)"
            R"("onboarded":false,"notificationsBlocked":false,)"
            R"("notificationsBlockedReason":null,"trayAvailable":true,"dataFolder":")" +
                folder + R"(","backupsFolder":")" + folder +
                R"(/backups",)"
                R"("limits":{"titleChars":500,"repeatDaysMin":2,"repeatDaysMax":365}})");
  // With every reminder off, reading settings never asks the notification service whether it is
  // blocked.
  EXPECT_EQ(notifications_.blocked_queries.load(), 0) << "reminders off: nobody is asked";
}

// Onboarded is derived from a task having existed, so deleting the only task leaves it true.
TEST_F(SettingsTest, OnboardedOnceAnyTaskEverExisted) {
  std::string id = ok("main", "add_task", R"({"task":{"title":"Tea"}})");
  ok("main", "delete_task", R"({"id":)" + id + "}");
  EXPECT_EQ(settings()["onboarded"], true);
}

// A refused block stays hidden while no reminder is on. The counter at the end is 1: the two reads
// before the preference change asked nothing, and the single read after it asked once.
TEST_F(SettingsTest, NotificationsBlockedOnlyAskedWithAReminderOn) {
  notifications_.blocked = NotificationBlock::kRefused;
  EXPECT_EQ(settings()["notificationsBlocked"], false);
  EXPECT_EQ(settings()["notificationsBlockedReason"], nullptr);
  ok("main", "set_preferences", R"({"preferences":{"reminderEvening":true}})");
  EXPECT_EQ(settings()["notificationsBlocked"], true);
  EXPECT_EQ(notifications_.blocked_queries.load(), 1);
}

TEST_F(SettingsTest, BlockedNotificationsSayWhy) {
  ok("main", "set_preferences", R"({"preferences":{"reminderMorning":true}})");
  const std::pair<NotificationBlock, Json> cases[] = {
      {NotificationBlock::kNone, nullptr},
      {NotificationBlock::kNoService, "noService"},
      {NotificationBlock::kRefused, "refused"},
  };
  // Each row sets the service's answer and checks both derived fields: kNone gives blocked false
  // with a null reason, and any other answer gives true with its named reason.
  for (const auto& [block, reason] : cases) {
    notifications_.blocked = block;
    Json read = settings();
    EXPECT_EQ(read["notificationsBlocked"], block != NotificationBlock::kNone);
    EXPECT_EQ(read["notificationsBlockedReason"], reason);
  }
}

TEST_F(SettingsTest, FailuresKeepTheEarlierStepsAndAnnounceNoSettings) {
  // The theme is checked before the language, so the invalid theme fails first and the language in
  // the same patch is never applied, whatever its order in the JSON.
  EXPECT_EQ(patch("main", R"({"theme":"blue","language":"hr"})"), Reply::failure("unknown theme"));
  EXPECT_EQ(setting("theme"), "<absent>");
  EXPECT_EQ(setting("language"), "<absent>");

  // Here the language fails after the theme step already stored "dark". Earlier steps stay
  // applied, and a failed patch emits no settings event.
  EXPECT_EQ(patch("main", R"({"language":"de","theme":"dark"})"),
            Reply::failure("unknown language"));
  EXPECT_EQ(setting("theme"), "dark");
  EXPECT_EQ(setting("language"), "<absent>");
  EXPECT_THAT(events(), IsEmpty());

  // Autostart fails after onboarding was applied: the plan rebuild was announced, the
  // settings change was not.
  platform_.fail("enable_autostart", "cannot write the autostart entry");
  // The steps run in a fixed order: intro dismissal, onboarding, autostart, shortcut. The failure
  // at autostart keeps the first two steps applied and skips the shortcut step.
  EXPECT_EQ(patch("float", R"({"floatIntroDismissed":true,"onboarded":true,"autostart":true,)"
                           R"("shortcutEnabled":true})"),
            Reply::failure("cannot write the autostart entry"));
  EXPECT_EQ(setting("float.introDismissed"), "true");
  EXPECT_EQ(setting("onboarded"), "true");
  EXPECT_EQ(setting("shortcut.enabled"), "<absent>") << "steps after the failure never ran";
  EXPECT_THAT(events(), ElementsAre(kData));
}

TEST_F(SettingsTest, AWrongTypeChangesNothing) {
  // The argument's types are checked before any step runs, so the valid theme in the same patch is
  // not stored.
  Reply reply = patch("main", R"({"theme":"dark","floatEnabled":"yes"})");
  EXPECT_EQ(reply,
            Reply::failure("invalid argument `patch` for command `update_app_settings`: "
                           "member \"floatEnabled\": expected a boolean or null, found a string"));
  EXPECT_EQ(setting("theme"), "<absent>");
  // Omitting the patch member is rejected as a missing argument rather than being treated as an
  // empty patch.
  EXPECT_THAT(call("main", "update_app_settings", "{}").error,
              HasSubstr("missing the argument `patch`"));
  EXPECT_THAT(events(), IsEmpty());
}

TEST_F(SettingsTest, EmptyPatchStillAnnouncesSettings) {
  // An empty patch, a null member and an unknown member all succeed, and each call emits one
  // settings event even though nothing is stored.
  EXPECT_EQ(patch("main", "{}"), Reply::success("null"));
  EXPECT_EQ(patch("main", R"({"theme":null,"unknown":5})"), Reply::success("null"));
  EXPECT_THAT(events(), ElementsAre(kSettings, kSettings));
  EXPECT_EQ(setting("theme"), "<absent>");
}

TEST_F(SettingsTest, FloatOnAndOff) {
  // The tray must exist so that the float's show/hide entry can be checked later.
  ASSERT_TRUE(platform_.create_tray("KESTRO.", {}));
  ok("main", "update_app_settings", R"({"patch":{"floatEnabled":true}})");
  auto created = platform_.window("float");
  ASSERT_TRUE(created);
  // The float window is created hidden, unfocusable and undecorated; it is shown only after the
  // page reports window_ready.
  EXPECT_FALSE(created->visible) << "a new float waits for its page";
  EXPECT_FALSE(created->spec.focusable);
  EXPECT_FALSE(created->spec.decorated);
  EXPECT_EQ(setting("float.enabled"), "true");
  EXPECT_THAT(events(), ElementsAre(kSettings));

  // Showing the float in response to window_ready updates the tray label but emits no event.
  ok("float", "window_ready");
  EXPECT_TRUE(platform_.window("float")->visible);
  EXPECT_EQ(first_tray_label(), "Hide FLOAT");
  EXPECT_THAT(events(), IsEmpty());

  // Already visible: shown again, which announces on its own before the patch does.
  ok("main", "update_app_settings", R"({"patch":{"floatEnabled":true}})");
  // Enabling an already visible float re-shows it, which emits its own settings event before the
  // patch's event, giving two.
  EXPECT_THAT(events(), ElementsAre(kSettings, kSettings));

  ok("main", "update_app_settings", R"({"patch":{"floatOnTop":true}})");
  EXPECT_TRUE(platform_.window("float")->always_on_top);
  EXPECT_EQ(setting("float.onTop"), "true");

  // Disabling destroys the window, so floatVisible reads false and the tray entry switches back to
  // its Show label.
  ok("main", "update_app_settings", R"({"patch":{"floatEnabled":false}})");
  EXPECT_FALSE(platform_.window("float"));
  EXPECT_EQ(setting("float.enabled"), "false");
  EXPECT_EQ(settings()["floatVisible"], false);
  EXPECT_EQ(first_tray_label(), "Show FLOAT");
}

TEST_F(SettingsTest, LanguageRelabelsTheTray) {
  ASSERT_TRUE(platform_.create_tray("KESTRO.", {}));
  // Clears the platform call log so that the Contains check sees only the calls made by the
  // language patch.
  platform_.take_calls();
  ok("main", "update_app_settings", R"({"patch":{"language":"hr"}})");
  EXPECT_EQ(setting("language"), "hr");
  EXPECT_THAT(platform_.calls(), Contains(HasSubstr("set_tray_menu")));
}

TEST_F(SettingsTest, ShortcutHeldElsewhereIsReportedNotFailed) {
  platform_.set_shortcut_taken(true);
  // A shortcut held by another program is not a failure: the patch succeeds, the setting reads
  // enabled, and availability reads false.
  EXPECT_EQ(patch("main", R"({"shortcutEnabled":true})"), Reply::success("null"));
  Json taken = settings();
  EXPECT_EQ(taken["shortcutEnabled"], true);
  EXPECT_EQ(taken["shortcutAvailable"], false);

  // Switching the shortcut off clears the unavailability, so availability reads true again.
  ok("main", "update_app_settings", R"({"patch":{"shortcutEnabled":false}})");
  EXPECT_EQ(settings()["shortcutAvailable"], true);

  platform_.set_shortcut_taken(false);
  ok("main", "update_app_settings", R"({"patch":{"shortcutEnabled":true}})");
  EXPECT_TRUE(platform_.shortcut_registered());
  EXPECT_EQ(settings()["shortcutAvailable"], true);
}

TEST_F(SettingsTest, TheShortcutIsDescribedToTheDesktopInTheUsersLanguage) {
  ok("main", "update_app_settings", R"({"patch":{"language":"hr"}})");
  platform_.take_calls();
  ok("main", "update_app_settings", R"({"patch":{"shortcutEnabled":true}})");
  // The registration description uses the language stored by the earlier patch.
  EXPECT_THAT(platform_.calls(), Contains("register_shortcut Prikaži ili sakrij KESTRO. FLOAT"));
}

TEST_F(SettingsTest, ShortcutTellsTakenKeysFromADesktopWithoutGrabs) {
  for (auto [answer, reason] : {std::pair{ShortcutStatus::kTaken, "taken"},
                                std::pair{ShortcutStatus::kUnsupported, "unsupported"}}) {
    // Each desktop answer maps to a reason string; switching off resets the reason to null before
    // the next case runs.
    platform_.set_shortcut_answer(answer);
    ok("main", "update_app_settings", R"({"patch":{"shortcutEnabled":true}})");
    Json read = settings();
    EXPECT_EQ(read["shortcutAvailable"], false);
    EXPECT_EQ(read["shortcutUnavailableReason"], reason);
    ok("main", "update_app_settings", R"({"patch":{"shortcutEnabled":false}})");
    EXPECT_EQ(settings()["shortcutUnavailableReason"], nullptr);
  }
}

// Invariant: a registration the desktop answers later never overwrites its own answer, and
// an answer for a shortcut switched off meanwhile changes nothing.
TEST_F(SettingsTest, APendingShortcutTakesTheDesktopsLaterAnswer) {
  // A pending answer reads as available until the desktop settles it.
  platform_.set_shortcut_answer(ShortcutStatus::kPending);
  ok("main", "update_app_settings", R"({"patch":{"shortcutEnabled":true}})");
  EXPECT_EQ(settings()["shortcutAvailable"], true) << "no complaint while the desktop asks";
  // Drains the events emitted so far, so the following check sees only what the settled answer
  // emits.
  events();

  shortcut_settled(*services_, ShortcutStatus::kUnsupported);
  EXPECT_EQ(settings()["shortcutUnavailableReason"], "unsupported");
  EXPECT_THAT(events(), ElementsAre(kSettings));

  // Switching on again while registered asks nothing new; the earlier answer stands until
  // the desktop's next one.
  ok("main", "update_app_settings", R"({"patch":{"shortcutEnabled":true}})");
  // Enabling again while already registered asks nothing new; the later kActive answer replaces
  // the earlier unsupported one.
  shortcut_settled(*services_, ShortcutStatus::kActive);
  EXPECT_EQ(settings()["shortcutAvailable"], true);

  ok("main", "update_app_settings", R"({"patch":{"shortcutEnabled":false}})");
  events();
  // An answer arriving after the shortcut was switched off changes no field and emits nothing.
  shortcut_settled(*services_, ShortcutStatus::kTaken);
  EXPECT_EQ(settings()["shortcutAvailable"], true);
  EXPECT_THAT(events(), IsEmpty());
}

TEST_F(SettingsTest, AutostartFollowsThePlatform) {
  ok("main", "update_app_settings", R"({"patch":{"autostart":true}})");
  EXPECT_EQ(settings()["autostart"], true);
  ok("main", "update_app_settings", R"({"patch":{"autostart":false}})");
  EXPECT_EQ(settings()["autostart"], false);
  platform_.set_autostart(true);
  // The platform reports autostart as on, but a failed check reads as off rather than failing the
  // settings read.
  platform_.fail("autostart_enabled", "cannot read the autostart folder");
  EXPECT_EQ(settings()["autostart"], false) << "a failed check reads as off";
}

TEST_F(SettingsTest, SettingReaders) {
  // Without a stored value, the bool reader returns false and the text reader falls back to
  // "system" for the theme.
  EXPECT_FALSE(get_bool_setting(*state_, "float.enabled"));
  EXPECT_EQ(get_text_setting(*state_, "theme"), "system");
  put_setting("float.enabled", "TRUE");
  EXPECT_FALSE(get_bool_setting(*state_, "float.enabled")) << "only the exact text counts";
  put_setting("float.enabled", "true");
  EXPECT_TRUE(get_bool_setting(*state_, "float.enabled"));
  // Writing directly with put_setting emits no settings event; only the command path emits one.
  EXPECT_THAT(events(), Not(Contains(kSettings)));
}

}  // namespace
}  // namespace kestro
