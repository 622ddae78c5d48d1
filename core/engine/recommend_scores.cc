/*
 * Builds the recommender's non-task suggestions (adding a plan, movement, a health action, a good
 * deed, a break) and scores them from the kOtherScores table, less what recent dismissals of the
 * same kind take off. Each candidate function reads today's wins, the enabled kinds, the quiet
 * hours and its own suppression key, and returns nothing when any condition fails, so only
 * applicable suggestions reach the ranking. note_score_changes marks the clock points where these
 * rules can flip: day-part boundaries, the movement minutes-left threshold, and completions ageing
 * out of the two windows.
 */
#include "core/engine/recommend_scores.h"

#include <algorithm>

#include "core/engine/movement.h"
#include "core/engine/recommend_wording.h"
#include "core/engine/vocabulary.h"
#include "core/store/preferences.h"

namespace kestro {
namespace recommender {
namespace {

// The scores of the suggestions that are not tasks, and what each recent "not today" to the
// same kind takes off them (counted up to dismissals_counted).
constexpr struct {
  std::int64_t plan = 50;
  std::int64_t move = 25;
  std::int64_t move_needed = 40;
  std::int64_t move_in_afternoon = 5;
  std::int64_t move_after_work = 15;
  std::int64_t health = 15;
  std::int64_t good_in_morning = 18;
  std::int64_t good_later = 24;
  std::int64_t take_a_break = 70;
  std::int64_t per_dismissal = -5;
  std::int64_t dismissals_counted = 3;
} kOtherScores;

// How far back the movement and break rules count completions.
constexpr EpochMs kAfterWorkWindow = 7'200'000;  // 2 hours
constexpr EpochMs kBreakWindow = 5'400'000;      // 90 minutes
// Movement is offered only with at least this many minutes before the quiet hours.
constexpr std::int64_t kMoveMinutesLeft = 60;

// What the recent "not today" answers to `kind` take off its score, as a positive number.
std::int64_t dismiss_penalty(const Situation& s, std::string_view kind) {
  std::int64_t count = 0;
  for (const RecentResponse& r : s.ctx.recent_responses) {
    if (r.kind == kind && r.event_type == "dismiss") ++count;
  }
  // per_dismissal is negative, so negating it yields a positive cost; only responses with
  // event_type "dismiss" count, capped at three, so four dismissals of "move" cost 5 * 3 = 15.
  return -kOtherScores.per_dismissal * std::min(count, kOtherScores.dismissals_counted);
}

}  // namespace

void note_score_changes(const Situation& s, TimeHorizon& horizon) {
  // The afternoon and evening starts are the boundaries that move_in_afternoon and the good deed's
  // morning/later score read below.
  for (int minute : {kDawnStartMinute, kAfternoonStartMinute, kEveningStartMinute}) {
    horizon.minute(minute);
  }
  // Movement switches off once fewer than kMoveMinutesLeft minutes remain, so that crossing is a
  // change point too.
  note_minutes_left_changes(s.ctx, kMoveMinutesLeft, horizon);
  for (EpochMs at : s.ctx.recent_task_completions) horizon.window_ends(at, kAfterWorkWindow);
  for (EpochMs at : s.ctx.recent_completions) horizon.window_ends(at, kBreakWindow);
}

std::optional<Scored> plan_candidate(const Situation& s) {
  const Win* task_win = find_slot(s.ctx.wins, "task");
  // Offered only when no task is open at all, today's task win exists and is still open, hours are
  // not quiet, and "plan:add" is not suppressed; unlike the others its key is not dated.
  if (open_task_count(s.ctx) != 0 || s.quiet || task_win == nullptr || task_win->state != "open" ||
      s.suppressed.key("plan:add")) {
    return std::nullopt;
  }
  return Scored{simple_suggestion("plan:add", "plan", "next.plan.headline", "next.plan.detail",
                                  "next.reason.plan"),
                kOtherScores.plan};
}

std::optional<Scored> move_candidate(const Situation& s) {
  const RecommendationContext& ctx = s.ctx;
  const Win* win = find_slot(ctx.wins, "health");
  // Applies only to an open health-slot win whose action type is "move", with "move" enabled,
  // outside quiet hours, and with at least kMoveMinutesLeft minutes left.
  if (win == nullptr || win->state != "open" || win->action_type != "move" || !s.enabled("move") ||
      s.quiet || s.minutes_left < kMoveMinutesLeft) {
    return std::nullopt;
  }
  std::string key = s.dated("move");
  if (s.suppressed.key(key)) return std::nullopt;

  MovementSummary summary =
      movement_summary(ctx.today, ctx.week_starts_on, ctx.weekly_goal, ctx.session_dates);
  std::int64_t minutes = win->minutes.value_or(kDefaultActivityMinutes);
  // Available time caps the session but never below 5 minutes: a 20-minute session with 3
  // available becomes max(3, 5) = 5; with 12 available it becomes 12.
  if (ctx.available) minutes = std::min(minutes, std::max<std::int64_t>(*ctx.available, 5));
  std::string activity = win->action_key.value_or(kDefaultActivity);

  Scored out{simple_suggestion(std::move(key), "move", "activity." + activity + ".action",
                               "next.move.detail", ""),
             summary.must ? kOtherScores.move_needed : kOtherScores.move};
  out.suggestion.params["minutes"] = minutes;
  out.suggestion.minutes = minutes;
  out.score -= dismiss_penalty(s, "move");
  // The afternoon is the half-open range from kAfternoonStartMinute up to, not including,
  // kEveningStartMinute.
  if (ctx.minute_of_day >= kAfternoonStartMinute && ctx.minute_of_day < kEveningStartMinute) {
    out.score += kOtherScores.move_in_afternoon;
  }

  auto recent =
      std::count_if(ctx.recent_task_completions.begin(), ctx.recent_task_completions.end(),
                    [&](EpochMs at) { return at >= ctx.now - kAfterWorkWindow; });
  // Two or more task completions within the last two hours (boundary included) make it an
  // after-work suggestion; e.g. must-move, afternoon, two completions, one dismissal: 40 + 5 + 15
  // - 5 = 55.
  if (recent >= 2) {
    out.suggestion.reason_key = "next.reason.move.afterWork";
    out.score += kOtherScores.move_after_work;
  } else {
    out.suggestion.reason_key = summary.must ? "next.reason.move.fits" : "next.reason.move.rhythm";
  }
  return out;
}

std::optional<Scored> health_candidate(const Situation& s) {
  const Win* win = find_slot(s.ctx.wins, "health");
  if (win == nullptr || win->state != "open" || win->action_type != "health" || !win->action_key ||
      !s.enabled("health") || s.quiet) {
    return std::nullopt;
  }
  std::string key = s.dated("health");
  if (s.suppressed.key(key)) return std::nullopt;
  return Scored{simple_suggestion(std::move(key), "health", "health." + *win->action_key,
                                  std::nullopt, "next.reason.health"),
                kOtherScores.health - dismiss_penalty(s, "health")};
}

std::optional<Scored> good_candidate(const Situation& s) {
  const Win* win = find_slot(s.ctx.wins, "good");
  if (win == nullptr || win->state != "open" || !win->action_key || !s.enabled("good") || s.quiet) {
    return std::nullopt;
  }
  std::string key = s.dated("good");
  if (s.suppressed.key(key)) return std::nullopt;
  std::int64_t score = (s.ctx.minute_of_day < kAfternoonStartMinute ? kOtherScores.good_in_morning
                                                                    : kOtherScores.good_later) -
                       dismiss_penalty(s, "good");
  return Scored{simple_suggestion(std::move(key), "good", "good." + *win->action_key,
                                  "next.good.detail", "next.reason.good"),
                score};
}

std::optional<Scored> break_candidate(const Situation& s) {
  const RecommendationContext& ctx = s.ctx;
  if (!s.enabled("break") || s.quiet) return std::nullopt;
  std::string key = s.dated("break");
  if (s.suppressed.key(key)) return std::nullopt;
  auto count =
      std::count_if(ctx.recent_completions.begin(), ctx.recent_completions.end(), [&](EpochMs at) {
        // Counts completions of the last 90 minutes that came strictly after the last break, so
        // taking a break restarts the count; without a recorded break every completion in the
        // window counts.
        return at >= ctx.now - kBreakWindow && (!ctx.last_break || at > *ctx.last_break);
      });
  // Three such completions are needed before a break is suggested, and the count is shown in the
  // suggestion.
  if (count < 3) return std::nullopt;
  Scored out{simple_suggestion(std::move(key), "break", "next.break.headline", "next.break.detail",
                               "next.reason.break"),
             kOtherScores.take_a_break};
  out.suggestion.params["count"] = static_cast<std::int64_t>(count);
  return out;
}

}  // namespace recommender
}  // namespace kestro
