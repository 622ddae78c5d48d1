/*
 * Tests the preferences JSON codec and the loading and saving of preferences through the store's
 * "prefs" setting. The codec is expected to parse text strictly and then decode it. Unknown
 * members are ignored and missing members take their defaults. A member with the wrong type, or
 * one that appears twice, fails the whole object, and the error names that member. The store tests
 * expect unreadable stored text to load as defaults and stay in place, every load to read the row
 * again, and a save to check ranges in a fixed order and to write nothing when a check fails.
 */
#include "core/store/preferences.h"

#include <gtest/gtest.h>

#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::StoreTest;

// Compact JSON of a default Preferences, with members in the exact order the serialiser must emit
// them; the save test edits a copy of it. Minute fields count minutes of the day (the save checks
// accept 0 to 1439), so 1320 is 22:00 and 420 is 07:00.
constexpr const char* kDefaultsText =
    R"({"weeklyGoal":3,"activity":"walk","activityMinutes":15,"quietStartMinute":1320,)"
    R"("quietEndMinute":420,"weekStartsOn":1,"disabledKinds":[],"reminderMorning":false,)"
    R"("reminderMorningMinute":540,"reminderEvening":false,"reminderEveningMinute":1140})";

// Runs the two stages the loader relies on: strict parsing, which must reject repeated keys as the
// duplicate case below expects, then decoding. A parse error is passed on unchanged.
Result<Preferences, std::string> decode_text(const std::string& text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return unexpected(parsed.error());
  return decode_preferences(*parsed);
}

// Checks the exact bytes and also that decoding them gives an equal value, so the encoder and the
// decoder agree on every member name.
TEST(PreferencesJson, DefaultsSerialiseCompactlyInContractOrder) {
  EXPECT_EQ(to_json(Preferences{}).dump(), kDefaultsText);
  auto round = decode_text(to_json(Preferences{}).dump());
  ASSERT_TRUE(round) << round.error();
  EXPECT_EQ(*round, Preferences{});
}

// "extra" is skipped. The activity and disabled kinds come back as given although nothing matches
// them, so decoding checks types but not values. Members that are not given keep their defaults.
TEST(PreferencesJson, DecodesGivenMembersAndDefaultsTheRest) {
  auto p = decode_text(
      R"({"weeklyGoal":5,"disabledKinds":["good","x"],"reminderEvening":true,"extra":{"a":1},)"
      R"("activity":"unknown_sport"})");
  ASSERT_TRUE(p) << p.error();
  Preferences expected;
  expected.weekly_goal = 5;
  expected.disabled_kinds = {"good", "x"};
  expected.reminder_evening = true;
  expected.activity = "unknown_sport";
  EXPECT_EQ(*p, expected);
}

// Each case has exactly one bad member, and the error must contain its name. The 2^64-1 case shows
// that an integer too large for the field counts as a type error rather than wrapping.
TEST(PreferencesJson, WrongTypeMakesTheObjectUnreadableAndNamesTheMember) {
  struct Case {
    const char* text;
    const char* member;
  } cases[] = {
      {R"({"weeklyGoal":"3"})", "weeklyGoal"},
      {R"({"weeklyGoal":3.5})", "weeklyGoal"},
      {R"({"activityMinutes":null})", "activityMinutes"},
      {R"({"quietEndMinute":18446744073709551615})", "quietEndMinute"},
      {R"({"activity":7})", "activity"},
      {R"({"disabledKinds":"move"})", "disabledKinds"},
      {R"({"disabledKinds":["move",1]})", "disabledKinds"},
      {R"({"reminderMorning":1})", "reminderMorning"},
      {R"({"reminderEvening":"true"})", "reminderEvening"},
      {R"({"reminderEveningMinute":true})", "reminderEveningMinute"},
  };
  for (const auto& c : cases) {
    auto p = decode_text(c.text);
    ASSERT_FALSE(p) << c.text;
    EXPECT_NE(p.error().find(c.member), std::string::npos) << c.text << " -> " << p.error();
  }
  // A top-level array fails, and so does a repeated member even when both of its values would be
  // valid on their own.
  EXPECT_FALSE(decode_preferences(Json::array()));
  EXPECT_FALSE(decode_text(R"({"weeklyGoal":3,"weeklyGoal":4})"));
}

// Writes raw text into the "prefs" row and loads it through load_preferences. load flags a failed
// load but still returns defaults, so the expectations after it keep running.
class PreferencesStore : public StoreTest {
 protected:
  void store_text(const std::string& text) { ASSERT_TRUE(set_setting(store(), "prefs", text)); }
  Preferences load() {
    auto p = load_preferences(store());
    EXPECT_TRUE(p) << p.error().text();
    return p ? *p : Preferences{};
  }
};

// Each text is unreadable for a different reason: bad syntax, a non-object top level, a wrong
// member type, a repeated member, or empty text. Each must load as defaults without an error.
TEST_F(PreferencesStore, FreshStoreAndUnreadableTextGiveDefaults) {
  EXPECT_EQ(load(), Preferences{});
  for (const char* text :
       {"{broken", "[]", "42", R"({"weeklyGoal":"3"})", R"({"weeklyGoal":5,"weeklyGoal":6})", ""}) {
    store_text(text);
    EXPECT_EQ(load(), Preferences{}) << text;
    // The unreadable text stays as it was until a save replaces it.
    EXPECT_EQ(query("SELECT value FROM local_setting WHERE key = 'prefs'"), text);
  }
}

// Loading does no range checks, so 10 and 0 come through as stored. Saving them fails, and the
// weekly-goal reason is the one reported because that check runs first.
TEST_F(PreferencesStore, StoredValuesAreNotRangeCheckedOnLoad) {
  store_text(R"({"weeklyGoal":10,"weekStartsOn":0})");
  Preferences p = load();
  EXPECT_EQ(p.weekly_goal, 10);
  EXPECT_EQ(p.week_starts_on, 0);
  auto saved = save_preferences(store(), p);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), StoreError::invalid("weekly goal out of range"));
}

// A second store opened on the same directory acts as the other client. This store's loads must
// follow its writes, including a write that leaves the text unreadable.
TEST_F(PreferencesStore, TextChangedByAnotherClientIsReadAgain) {
  store_text(R"({"weeklyGoal":4})");
  EXPECT_EQ(load().weekly_goal, 4);
  // Another process writes the file directly; the next load must not answer from memory.
  auto other = open_store(dir());
  ASSERT_TRUE(other);
  ASSERT_TRUE(set_setting(*other, "prefs", R"({"weeklyGoal":6})"));
  EXPECT_EQ(load().weekly_goal, 6);
  ASSERT_TRUE(set_setting(*other, "prefs", "{broken"));
  EXPECT_EQ(load(), Preferences{});
}

TEST_F(PreferencesStore, SaveStoresCompactTextAndRoundTrips) {
  Preferences p;
  p.weekly_goal = 5;
  ASSERT_TRUE(save_preferences(store(), p));
  std::string expected = kDefaultsText;
  // 14 is the length of "\"weeklyGoal\":3", so only that member's text changes.
  expected.replace(expected.find("\"weeklyGoal\":3"), 14, "\"weeklyGoal\":5");
  EXPECT_EQ(query("SELECT value FROM local_setting WHERE key = 'prefs'"), expected);

  // The values follow the field declaration order and sit on the edges the save checks accept:
  // goal 7, 240 minutes, minute 0 and minute 1439, and week start 7.
  Preferences all{7, "stretch_session", 240, 0, 0, 7, {"move", "break"}, true, 0, true, 1439};
  ASSERT_TRUE(save_preferences(store(), all));
  EXPECT_EQ(load(), all);
}

// The order of checks these cases pin down is weekly goal, activity length, quiet hours, week
// start, then reminder times. Both ends of each range are probed one past the limit.
TEST_F(PreferencesStore, SaveReportsTheFirstFailingCheckAndWritesNothing) {
  using Edit = void (*)(Preferences&);
  struct Case {
    Edit edit;
    const char* reason;
  } cases[] = {
      {[](Preferences& p) { p.weekly_goal = 0; }, "weekly goal out of range"},
      {[](Preferences& p) { p.weekly_goal = 8; }, "weekly goal out of range"},
      {[](Preferences& p) { p.activity_minutes = 4; }, "activity length out of range"},
      {[](Preferences& p) { p.activity_minutes = 241; }, "activity length out of range"},
      {[](Preferences& p) { p.quiet_start_minute = -1; }, "quiet hours out of range"},
      {[](Preferences& p) { p.quiet_end_minute = 1440; }, "quiet hours out of range"},
      {[](Preferences& p) { p.week_starts_on = 0; }, "week start out of range"},
      {[](Preferences& p) { p.week_starts_on = 8; }, "week start out of range"},
      {[](Preferences& p) { p.reminder_morning_minute = -1; }, "reminder time out of range"},
      {[](Preferences& p) { p.reminder_evening_minute = 1440; }, "reminder time out of range"},
      // Several failures: only the first in check order is reported.
      {[](Preferences& p) {
         p.reminder_evening_minute = -5;
         p.week_starts_on = 0;
         // Activity length is checked before week start and reminder times, so its reason wins
         // even at INT64_MIN.
         p.activity_minutes = INT64_MIN;
       },
       "activity length out of range"},
      {[](Preferences& p) {
         p.reminder_morning_minute = 2000;
         // Quiet hours are checked before reminder times, so 2000 for the morning reminder goes
         // unreported.
         p.quiet_start_minute = 1440;
       },
       "quiet hours out of range"},
  };
  // A known good value is saved first. After each rejected save the load must still return it,
  // which shows the failed save wrote nothing.
  Preferences kept;
  kept.activity = "run";
  ASSERT_TRUE(save_preferences(store(), kept));
  for (const auto& c : cases) {
    Preferences p;
    c.edit(p);
    auto saved = save_preferences(store(), p);
    ASSERT_FALSE(saved) << c.reason;
    EXPECT_EQ(saved.error(), StoreError::invalid(c.reason));
    EXPECT_EQ(load(), kept) << c.reason;
  }
}

}  // namespace
}  // namespace kestro
