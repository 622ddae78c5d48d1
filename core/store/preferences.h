// Preferences: the user's choices that shape the plan and the suggestions, stored as compact
// JSON under the local setting "prefs". Member names and order are a contract with the
// interface and the mobile client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "core/util/json.h"

namespace kestro {

struct Preferences {
  std::int64_t weekly_goal = 3;
  std::string activity = "walk";
  std::int64_t activity_minutes = 15;
  std::int64_t quiet_start_minute = 1320;
  std::int64_t quiet_end_minute = 420;
  std::int64_t week_starts_on = 1;
  std::vector<std::string> disabled_kinds;
  bool reminder_morning = false;
  std::int64_t reminder_morning_minute = 540;
  bool reminder_evening = false;
  std::int64_t reminder_evening_minute = 1140;

  bool operator==(const Preferences&) const = default;
};

OrderedJson to_json(const Preferences& prefs);

// Decodes a Preferences object: absent members take their defaults, unknown members are
// ignored; a wrong JSON type makes the object unreadable (the error describes the member).
// Values are not range-checked here.
Result<Preferences, std::string> decode_preferences(const Json& value);

// The stored preferences, or the defaults when none are stored or the stored text cannot be
// read. Fails only with a Database error of the read.
StoreResult<Preferences> load_preferences(Store& store);

// Checks the ranges in a fixed order (Invalid with the first failing reason) and stores the
// preferences. Nothing else changes: today's plan is not rebuilt.
StoreResult<void> save_preferences(Store& store, const Preferences& prefs);

}  // namespace kestro
