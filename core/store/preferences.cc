#include "core/store/preferences.h"

#include "core/util/json_reader.h"

namespace kestro {
namespace {

// Member names: a contract with the interface and the mobile client.
constexpr const char* kWeeklyGoal = "weeklyGoal";
constexpr const char* kActivity = "activity";
constexpr const char* kActivityMinutes = "activityMinutes";
constexpr const char* kQuietStartMinute = "quietStartMinute";
constexpr const char* kQuietEndMinute = "quietEndMinute";
constexpr const char* kWeekStartsOn = "weekStartsOn";
constexpr const char* kDisabledKinds = "disabledKinds";
constexpr const char* kReminderMorning = "reminderMorning";
constexpr const char* kReminderMorningMinute = "reminderMorningMinute";
constexpr const char* kReminderEvening = "reminderEvening";
constexpr const char* kReminderEveningMinute = "reminderEveningMinute";

// The local setting that holds the whole record.
constexpr const char* kPrefsKey = "prefs";

bool in_range(std::int64_t value, std::int64_t low, std::int64_t high) {
  return low <= value && value <= high;
}

// The first failing check in the order the interface's messages are written for.
const char* range_failure(const Preferences& p) {
  if (!in_range(p.weekly_goal, 1, 7)) return "weekly goal out of range";
  if (!in_range(p.activity_minutes, 5, 240)) return "activity length out of range";
  if (!in_range(p.quiet_start_minute, 0, 1439) || !in_range(p.quiet_end_minute, 0, 1439)) {
    return "quiet hours out of range";
  }
  if (!in_range(p.week_starts_on, 1, 7)) return "week start out of range";
  if (!in_range(p.reminder_morning_minute, 0, 1439) ||
      !in_range(p.reminder_evening_minute, 0, 1439)) {
    return "reminder time out of range";
  }
  return nullptr;
}

}  // namespace

OrderedJson to_json(const Preferences& prefs) {
  OrderedJson out = OrderedJson::object();
  out[kWeeklyGoal] = prefs.weekly_goal;
  out[kActivity] = prefs.activity;
  out[kActivityMinutes] = prefs.activity_minutes;
  out[kQuietStartMinute] = prefs.quiet_start_minute;
  out[kQuietEndMinute] = prefs.quiet_end_minute;
  out[kWeekStartsOn] = prefs.week_starts_on;
  out[kDisabledKinds] = prefs.disabled_kinds;
  out[kReminderMorning] = prefs.reminder_morning;
  out[kReminderMorningMinute] = prefs.reminder_morning_minute;
  out[kReminderEvening] = prefs.reminder_evening;
  out[kReminderEveningMinute] = prefs.reminder_evening_minute;
  return out;
}

Result<Preferences, std::string> decode_preferences(const Json& value) {
  KESTRO_ASSIGN_OR_RETURN(JsonObjectReader object, JsonObjectReader::open(value));
  Preferences p;
  KESTRO_TRY(object.optional(kWeeklyGoal, p.weekly_goal));
  KESTRO_TRY(object.optional(kActivity, p.activity));
  KESTRO_TRY(object.optional(kActivityMinutes, p.activity_minutes));
  KESTRO_TRY(object.optional(kQuietStartMinute, p.quiet_start_minute));
  KESTRO_TRY(object.optional(kQuietEndMinute, p.quiet_end_minute));
  KESTRO_TRY(object.optional(kWeekStartsOn, p.week_starts_on));
  KESTRO_TRY(object.optional(kDisabledKinds, p.disabled_kinds));
  KESTRO_TRY(object.optional(kReminderMorning, p.reminder_morning));
  KESTRO_TRY(object.optional(kReminderMorningMinute, p.reminder_morning_minute));
  KESTRO_TRY(object.optional(kReminderEvening, p.reminder_evening));
  KESTRO_TRY(object.optional(kReminderEveningMinute, p.reminder_evening_minute));
  return p;
}

StoreResult<Preferences> load_preferences(Store& store) {
  KESTRO_ASSIGN_OR_RETURN(auto text, get_setting(store, kPrefsKey));
  if (!text) return Preferences{};
  // The text is read every time (another process may have changed it); only the decode of
  // unchanged text is skipped.
  auto& memo = store.preferences_memo();
  if (memo && memo->text == *text) return memo->prefs;
  // Another client or an older build may have left text we cannot read; the user still gets
  // a working planner, and the next save replaces the text.
  Preferences prefs;
  if (auto parsed = parse_json_strict(*text)) {
    if (auto decoded = decode_preferences(*parsed)) prefs = std::move(decoded).value();
  }
  memo = std::make_shared<PreferencesMemo>(PreferencesMemo{std::move(*text), prefs});
  return prefs;
}

StoreResult<void> save_preferences(Store& store, const Preferences& prefs) {
  if (const char* reason = range_failure(prefs)) return unexpected(StoreError::invalid(reason));
  // Strings decoded from JSON are valid UTF-8; anything else a caller builds by hand is
  // replaced character by character instead of throwing out of the store.
  std::string text = to_json(prefs).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
  return set_setting(store, kPrefsKey, text);
}

}  // namespace kestro
