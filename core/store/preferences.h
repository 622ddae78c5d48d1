// Preferences: the user's choices that shape the plan and the suggestions, stored as compact
// JSON under the local setting "prefs". Member names and order are a contract with the
// interface and the mobile client: never rename or reorder them. Results are plain values
// owned by the caller; the store operations run under the store lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "core/util/json.h"

namespace kestro {

// The movement a new user starts with, and what a movement win without its own activity or
// length stands for.
inline constexpr const char* kDefaultActivity = "walk";
inline constexpr std::int64_t kDefaultActivityMinutes = 15;
// The other defaults, which also stand in wherever the preferences are not read.
inline constexpr std::int64_t kDefaultWeeklyGoal = 3;
inline constexpr std::int64_t kDefaultQuietStartMinute = 1320;  // 22:00
inline constexpr std::int64_t kDefaultQuietEndMinute = 420;     // 07:00
inline constexpr std::int64_t kDefaultWeekStartsOn = 1;         // Monday

struct Preferences {
  std::int64_t weekly_goal = kDefaultWeeklyGoal;
  std::string activity = kDefaultActivity;
  std::int64_t activity_minutes = kDefaultActivityMinutes;
  std::int64_t quiet_start_minute = kDefaultQuietStartMinute;
  std::int64_t quiet_end_minute = kDefaultQuietEndMinute;
  std::int64_t week_starts_on = kDefaultWeekStartsOn;
  std::vector<std::string> disabled_kinds;
  bool reminder_morning = false;
  std::int64_t reminder_morning_minute = 540;
  bool reminder_evening = false;
  std::int64_t reminder_evening_minute = 1140;

  bool operator==(const Preferences&) const = default;
};

// The members in contract order.
// What the store remembers of the last "prefs" text it decoded.
struct PreferencesMemo {
  std::string text;
  Preferences prefs;
};

OrderedJson to_json(const Preferences& prefs);

// Decodes a Preferences object: absent members take their defaults, unknown members are
// ignored; a wrong JSON type (a fractional number or null for an integer, a non-string in
// disabledKinds, a non-boolean flag) makes the object unreadable, and the error names the
// member. Values are not range-checked here.
Result<Preferences, std::string> decode_preferences(const Json& value);

// The stored preferences, or the defaults when none are stored or the stored text cannot be
// read (broken JSON, not an object, a member of the wrong type); such text stays stored until
// the next save replaces it. Stored values are returned as they are, even out of range.
// Fails only with a Database error of the read.
StoreResult<Preferences> load_preferences(Store& store);

// Checks the ranges in a fixed order and stores the preferences as compact JSON. Fails with
// Invalid carrying the first failing reason (nothing written), or with Database. Nothing
// else changes: today's plan is not rebuilt.
StoreResult<void> save_preferences(Store& store, const Preferences& prefs);

}  // namespace kestro
