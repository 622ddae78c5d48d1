// Reminder scheduling: once a minute, which of the two channels ("morning", "evening") fires
// now, and what it says. The evaluation holds the store lock from its first to its last store
// access and returns translation keys; posting the translated texts happens after the lock is
// released. Any thread; the background worker is the one caller in the product.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/clock/clock.h"
#include "core/engine/recommend.h"
#include "core/store/preferences.h"
#include "core/util/json.h"
#include "desktop/state/app_state.h"

namespace kestro {

inline constexpr std::string_view kMorningChannel = "morning";
inline constexpr std::string_view kEveningChannel = "evening";
// Tried at most once a day each, within this many minutes after the chosen time.
inline constexpr std::int64_t kReminderWindowMinutes = 180;

// The local setting holding the date on which `channel` last fired.
std::string sent_marker_key(std::string_view channel);

// One composed reminder: translation keys and their named parameters.
struct Reminder {
  std::string channel;
  std::string title_key;
  std::string body_key;
  OrderedJson params = OrderedJson::object();

  bool operator==(const Reminder&) const = default;
};

// What each channel says, from the recommendation context; none when it has nothing useful:
// the morning one names a task or movement suggestion only, the evening one the tasks due
// tomorrow only.
std::optional<Reminder> compose_morning(const RecommendationContext& ctx);
std::optional<Reminder> compose_evening(const RecommendationContext& ctx);

// What the minute evaluation reads from the store: the preferences and the sent markers. The
// worker keeps them for as long as the store's change generation (StoreWatch) stays the same,
// so that most minutes read nothing at all; an empty one reads everything.
struct ReminderInputs {
  std::optional<std::uint64_t> generation;
  Preferences prefs;
  std::map<std::string, std::optional<std::string>, std::less<>> markers;
};

// Makes `inputs` current for `generation`: when it moved, the preferences are read again and
// the markers forgotten. Store lock held. A store error leaves `inputs` empty.
StoreResult<void> refresh_inputs(Store& store, std::uint64_t generation, ReminderInputs& inputs);

// The minute evaluation over current `inputs`, store lock held: each enabled channel that has
// not fired today and is inside its window and outside quiet hours fires (its sent marker
// takes today's date, whatever it then says) and may yield a reminder. A store error ends the
// evaluation with nothing to show and empties `inputs`; channels handled before it keep their
// markers.
std::vector<Reminder> evaluate_reminders(Store& store, const LocalNow& clock,
                                         ReminderInputs& inputs);
// The same with everything read afresh, under the store lock.
std::vector<Reminder> evaluate_reminders(AppState& state, const LocalNow& clock);

// The reminder's title and body in `language`.
std::pair<std::string, std::string> translate_reminder(const Reminder& reminder,
                                                       std::string_view language);

}  // namespace kestro
