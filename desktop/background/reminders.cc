/*
 * Decides which reminder channels fire and composes each reminder as translation keys.
 * evaluate_reminders goes through the enabled channels, morning before evening. For each one,
 * evaluate_channel checks the window and quiet hours, then reads or reuses the sent marker and
 * writes today's date. It then ensures the plan, loads the recommendation context and composes the
 * text. refresh_inputs keeps the preferences and markers for as long as the store generation is
 * unchanged, and any store error empties them.
 */
#include "desktop/background/reminders.h"

#include <algorithm>

#include "core/engine/plan.h"
#include "core/store/preferences.h"
#include "desktop/i18n/translate.h"

namespace kestro {

// Example: "evening" gives "reminder.evening.last".
std::string sent_marker_key(std::string_view channel) {
  return "reminder." + std::string(channel) + ".last";
}

std::optional<Reminder> compose_morning(const RecommendationContext& ctx) {
  NextAction next = next_action(ctx);
  const Suggestion& primary = next.primary;
  // Suggestions of any other kind produce no morning reminder.
  if (primary.kind != "task" && primary.kind != "move") return std::nullopt;
  return Reminder{std::string(kMorningChannel), primary.headline_key, primary.reason_key,
                  primary.params};
}

std::optional<Reminder> compose_evening(const RecommendationContext& ctx) {
  const auto today = parse_date(ctx.today);
  if (!today) return std::nullopt;
  std::vector<const OpenTask*> due;
  for (const OpenTask& task : ctx.tasks) {
    if (!task.due_date) continue;
    const auto day = parse_date(*task.due_date);
    // Only a due date exactly one day after today counts; overdue tasks, today's tasks and
    // unparseable dates are skipped.
    if (day && *day - *today == 1) due.push_back(&task);
  }
  if (due.empty()) return std::nullopt;
  // Highest base score first, ties broken by task_order_less; the stable sort keeps the input
  // order where both agree. The front task is the one named.
  std::stable_sort(due.begin(), due.end(), [&](const OpenTask* a, const OpenTask* b) {
    const std::int64_t score_a = base_score(*a, *today, ctx.now);
    const std::int64_t score_b = base_score(*b, *today, ctx.now);
    if (score_a != score_b) return score_a > score_b;
    return task_order_less(*a, *b);
  });
  Reminder reminder;
  reminder.channel = std::string(kEveningChannel);
  reminder.params["title"] = due.front()->title;
  // One task uses the task headline with the due-tomorrow reason; two or more also pass the count.
  if (due.size() == 1) {
    reminder.title_key = "next.task.headline";
    reminder.body_key = "next.reason.dueTomorrow";
  } else {
    reminder.params["count"] = static_cast<std::int64_t>(due.size());
    reminder.title_key = "next.reminder.tomorrow.many";
    reminder.body_key = "next.reminder.tomorrow.first";
  }
  return reminder;
}

namespace {

struct Channel {
  std::string_view name;
  bool enabled;
  std::int64_t minute;
};

// One channel's evaluation with the store lock held; an error ends the whole evaluation.
StoreResult<std::optional<Reminder>> evaluate_channel(Store& store, const LocalNow& clock,
                                                      ReminderInputs& inputs,
                                                      const Channel& channel) {
  // The window and quiet hours are checked before the marker is read: the answer is the
  // same, and most minutes of a day then cost no read at all.
  const std::int64_t minute = clock.minute_of_day;
  // Both ends are inclusive: a chosen minute of 480 fires from 480 through 660.
  if (minute < channel.minute || minute > channel.minute + kReminderWindowMinutes) {
    return std::nullopt;
  }
  const Preferences& prefs = inputs.prefs;
  if (in_quiet_hours(minute, prefs.quiet_start_minute, prefs.quiet_end_minute)) {
    return std::nullopt;
  }
  const std::string marker = sent_marker_key(channel.name);
  auto known = inputs.markers.find(marker);
  // A marker not yet known is read from the settings, and an absent setting is remembered as an
  // empty value.
  if (known == inputs.markers.end()) {
    KESTRO_ASSIGN_OR_RETURN(auto sent, get_setting(store, marker));
    known = inputs.markers.emplace(marker, std::move(sent)).first;
  }
  if (known->second && *known->second == clock.today) return std::nullopt;
  // From here the channel has fired for today, whether or not it has something to say.
  KESTRO_TRY(set_setting(store, marker, clock.today));
  known->second = clock.today;
  KESTRO_TRY(ensure_plan(store, clock));
  KESTRO_ASSIGN_OR_RETURN(RecommendationContext ctx, load_context(store, clock, std::nullopt));
  if (is_quiet(ctx)) return std::nullopt;
  return channel.name == kMorningChannel ? compose_morning(ctx) : compose_evening(ctx);
}

}  // namespace

StoreResult<void> refresh_inputs(Store& store, std::uint64_t generation, ReminderInputs& inputs) {
  // Reset before loading, so a failed load leaves the generation unset and the next call reads
  // everything.
  if (inputs.generation == generation) return {};
  inputs = ReminderInputs{};
  KESTRO_ASSIGN_OR_RETURN(inputs.prefs, load_preferences(store));
  inputs.generation = generation;
  return {};
}

std::vector<Reminder> evaluate_reminders(Store& store, const LocalNow& clock,
                                         ReminderInputs& inputs) {
  std::vector<Reminder> composed;
  // Inputs that were never made current evaluate nothing.
  if (!inputs.generation) return composed;
  const Preferences& prefs = inputs.prefs;
  const Channel channels[] = {
      {kMorningChannel, prefs.reminder_morning, prefs.reminder_morning_minute},
      {kEveningChannel, prefs.reminder_evening, prefs.reminder_evening_minute},
  };
  for (const Channel& channel : channels) {
    if (!channel.enabled) continue;
    auto reminder = evaluate_channel(store, clock, inputs, channel);
    if (!reminder) {
      // Nothing is shown after a failure; the markers already written stay, and the next
      // minute reads everything again.
      inputs = ReminderInputs{};
      return {};
    }
    if (*reminder) composed.push_back(std::move(**reminder));
  }
  return composed;
}

std::vector<Reminder> evaluate_reminders(AppState& state, const LocalNow& clock) {
  return state.with_store([&](Store& store) {
    ReminderInputs inputs;
    // The fresh inputs have no generation, so passing 0 always loads the preferences.
    if (!refresh_inputs(store, 0, inputs)) return std::vector<Reminder>{};
    return evaluate_reminders(store, clock, inputs);
  });
}

std::pair<std::string, std::string> translate_reminder(const Reminder& reminder,
                                                       std::string_view language) {
  // The parameters are converted by serialising and parsing, and the same parameters fill both the
  // title and body keys.
  const Json params = Json::parse(reminder.params.dump());
  return {translate(language, reminder.title_key, params),
          translate(language, reminder.body_key, params)};
}

}  // namespace kestro
