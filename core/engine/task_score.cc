/*
 * Scores an open task as a candidate for the next action. It starts from base_score and adds a
 * main-task bonus and estimate terms read from the context. facts_of resolves the due-day
 * difference once, so callers can score many tasks against one TaskFacts each. estimate_steps
 * lists every threshold that the estimate terms compare against. task_score is the one-shot entry:
 * it parses today and looks up the main task in the context before calling score_task.
 */
#include "core/engine/task_score.h"

#include "core/engine/task_rank.h"
#include "core/engine/vocabulary.h"

namespace kestro {
namespace recommender {
namespace {

// What the recommender adds to a task's base score. A "short" task has an estimate of at most
// short_max minutes, a "long" one at least long_min; the morning runs from dawn to noon and
// the evening from 18:00.
constexpr struct {
  // The bounds are inclusive: an estimate of 10 is short and 30 is long. Anything from 11 to 29
  // gets no time-of-day term.
  std::int64_t short_max = 10;
  std::int64_t long_min = 30;
  std::int64_t short_in_evening = 4;
  std::int64_t long_in_morning = 6;
  std::int64_t long_in_evening = -6;
  std::int64_t fits_available = 8;
  std::int64_t too_long_and_not_due = -20;
} kTaskTerms;

}  // namespace

TaskFacts facts_of(const OpenTask& task, DayNumber today) {
  return TaskFacts{&task, due_in_days(task, today)};
}

std::int64_t score_task(const RecommendationContext& ctx, DayNumber today, bool is_main,
                        const TaskFacts& facts) {
  const OpenTask& task = *facts.task;
  std::int64_t score = base_score(task, today, ctx.now);
  if (is_main) score += kMainTaskBonus;
  if (task.estimate_minutes) {
    std::int64_t estimate = *task.estimate_minutes;
    // Morning is the half-open range [kDawnStartMinute, kAfternoonStartMinute). Evening has no
    // upper bound, so it runs to the end of the day.
    const bool morning =
        ctx.minute_of_day >= kDawnStartMinute && ctx.minute_of_day < kAfternoonStartMinute;
    const bool evening = ctx.minute_of_day >= kEveningStartMinute;
    // For example, a 30-minute task scores +6 in the morning and -6 in the evening. A 5-minute
    // task gains +4 only in the evening.
    if (estimate <= kTaskTerms.short_max) {
      if (evening) score += kTaskTerms.short_in_evening;
    } else if (estimate >= kTaskTerms.long_min) {
      if (morning) score += kTaskTerms.long_in_morning;
      if (evening) score += kTaskTerms.long_in_evening;
    }
    // With 25 minutes available, a 20-minute task gains +8. A 40-minute task loses 20 unless it is
    // due today or overdue, in which case nothing is subtracted. A task with no estimate gets none
    // of these terms.
    if (ctx.available) {
      if (estimate <= *ctx.available) {
        score += kTaskTerms.fits_available;
      } else if (!facts.due_by_today()) {
        score += kTaskTerms.too_long_and_not_due;
      }
    }
  }
  return score;
}

std::vector<std::int64_t> estimate_steps(const RecommendationContext& ctx) {
  // long_min - 1 (29) is listed because the long test is estimate >= 30, which is the same as "not
  // estimate <= 29". That keeps every step in the single "estimate <= step" form.
  std::vector<std::int64_t> steps = {kTaskTerms.short_max, kTaskTerms.long_min - 1};
  if (ctx.available) steps.push_back(*ctx.available);
  return steps;
}

}  // namespace recommender

std::int64_t task_score(const RecommendationContext& ctx, const OpenTask& task) {
  // When today does not parse, scoring goes on with day 0 rather than failing.
  DayNumber today = parse_date(ctx.today).value_or(0);
  recommender::TaskFacts facts = recommender::facts_of(task, today);
  const std::string* main = main_task_id(ctx);
  // main_task_id gives null when the context has no main task. No task then gets the bonus.
  return recommender::score_task(ctx, today, main != nullptr && *main == task.id, facts);
}

}  // namespace kestro
