#include "core/engine/task_rank.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/engine/vocabulary.h"

namespace kestro {
namespace {

// The points of the base score. Due: by days until the due date, the first row that holds
// (overdue, today, tomorrow, within three days, within a week; later adds nothing).
// Importance: high and low. Each postponement adds, up to postponements_counted. An undated
// task gains with age, by the steps above.
constexpr struct {
  std::int64_t overdue = 90;
  std::int64_t due_today = 80;
  std::int64_t due_tomorrow = 55;
  std::int64_t due_within_3_days = 30;
  std::int64_t due_within_week = 12;
  std::int64_t high_importance = 30;
  std::int64_t low_importance = -10;
  std::int64_t per_postponement = 4;
  std::int64_t postponements_counted = 3;
  std::int64_t undated_week_old = 4;
  std::int64_t undated_month_old = 8;
} kBasePoints;

std::int64_t due_points(std::int64_t days) {
  if (days < 0) return kBasePoints.overdue;
  if (days == 0) return kBasePoints.due_today;
  if (days == 1) return kBasePoints.due_tomorrow;
  if (days <= 3) return kBasePoints.due_within_3_days;
  if (days <= 7) return kBasePoints.due_within_week;
  return 0;
}

std::optional<DayNumber> valid_due_day(const OpenTask& task) {
  if (!task.due_date) return std::nullopt;
  return parse_date(*task.due_date);
}

}  // namespace

std::int64_t base_score(const OpenTask& task, DayNumber today, EpochMs now) {
  std::int64_t score = 0;
  const auto due = due_in_days(task, today);
  if (due) score += due_points(*due);
  if (task.importance == 2) score += kBasePoints.high_importance;
  if (task.importance == 0) score += kBasePoints.low_importance;
  score += kBasePoints.per_postponement *
           std::clamp<std::int64_t>(task.postponed_count, 0, kBasePoints.postponements_counted);
  if (!due) {
    // Another client may have written any created instant; an age that overflows is simply
    // very old (or lies in the future).
    EpochMs age;
    if (__builtin_sub_overflow(now, task.created_at, &age)) {
      age = task.created_at < 0 ? std::numeric_limits<EpochMs>::max()
                                : std::numeric_limits<EpochMs>::min();
    }
    if (age >= kAgeStepMonthMs) {
      score += kBasePoints.undated_month_old;
    } else if (age >= kAgeStepWeekMs) {
      score += kBasePoints.undated_week_old;
    }
  }
  return score;
}

void note_base_score_changes(const OpenTask& task, DayNumber today, TimeHorizon& horizon) {
  if (due_in_days(task, today)) return;
  for (EpochMs step : {kAgeStepWeekMs, kAgeStepMonthMs}) {
    EpochMs at;
    if (!__builtin_add_overflow(task.created_at, step, &at)) horizon.instant(at);
  }
}

bool task_order_less(const OpenTask& a, const OpenTask& b) {
  const auto due_a = valid_due_day(a);
  const auto due_b = valid_due_day(b);
  if (due_a.has_value() != due_b.has_value()) return due_a.has_value();
  if (due_a && *due_a != *due_b) return *due_a < *due_b;
  if (a.estimate_minutes.has_value() != b.estimate_minutes.has_value()) {
    return a.estimate_minutes.has_value();
  }
  if (a.estimate_minutes && *a.estimate_minutes != *b.estimate_minutes) {
    return *a.estimate_minutes < *b.estimate_minutes;
  }
  if (a.created_at != b.created_at) return a.created_at < b.created_at;
  // std::string compares as unsigned bytes, which is the order another client sees too.
  return a.id < b.id;
}

const OpenTask* choose_task(const std::vector<OpenTask>& tasks, DayNumber today, EpochMs now) {
  const OpenTask* best = nullptr;
  std::int64_t best_score = 0;
  for (const OpenTask& task : tasks) {
    const std::int64_t score = base_score(task, today, now);
    if (best == nullptr || score > best_score ||
        (score == best_score && task_order_less(task, *best))) {
      best = &task;
      best_score = score;
    }
  }
  return best;
}

}  // namespace kestro
