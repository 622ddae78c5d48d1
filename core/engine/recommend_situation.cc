#include "core/engine/recommend_situation.h"

#include <algorithm>
#include <limits>

#include "core/engine/vocabulary.h"

namespace kestro {
namespace recommender {

TaskFacts facts_of(const OpenTask& task, DayNumber today) {
  return TaskFacts{&task, due_in_days(task, today)};
}

bool Situation::enabled(std::string_view kind) const {
  return std::find(ctx.disabled_kinds.begin(), ctx.disabled_kinds.end(), kind) ==
         ctx.disabled_kinds.end();
}

std::string Situation::dated(std::string_view kind) const {
  return dated_key(kind, ctx.today);
}

TaskPool make_pool(const Situation& s) {
  TaskPool pool;
  pool.main_task = main_task_id(s.ctx);
  pool.eligible.reserve(s.ctx.tasks.size());
  for (const OpenTask& task : s.ctx.tasks) {
    if (s.suppressed.task(task.id)) continue;
    TaskFacts facts = facts_of(task, s.today);
    pool.eligible.push_back(facts);
    if (facts.due_by_today()) {
      pool.due_minutes = add_saturating(pool.due_minutes, task.estimate_minutes.value_or(0));
    }
    if (task.estimate_minutes) {
      std::int64_t estimate = *task.estimate_minutes;
      if (estimate < kQuickEstimateBelow) ++pool.quick_count;
      if (!pool.smallest_estimate || estimate < *pool.smallest_estimate) {
        pool.smallest_estimate = estimate;
      }
    }
    if (!pool.oldest_creation || task.created_at < *pool.oldest_creation) {
      pool.oldest_creation = task.created_at;
    }
  }
  // Tasks left out of the list are never suppressed (those are always listed), so they all
  // count.
  const UnlistedTasks& rest = s.ctx.unlisted;
  pool.quick_count += rest.quick_count;
  if (rest.smallest_estimate &&
      (!pool.smallest_estimate || *rest.smallest_estimate < *pool.smallest_estimate)) {
    pool.smallest_estimate = rest.smallest_estimate;
  }
  if (rest.oldest_creation &&
      (!pool.oldest_creation || *rest.oldest_creation < *pool.oldest_creation)) {
    pool.oldest_creation = rest.oldest_creation;
  }
  return pool;
}

}  // namespace recommender

// ---- Shared with the easy day ----------------------------------------------------------

Suppressions::Suppressions(const RecommendationContext& ctx) {
  for (const RecentResponse& r : ctx.recent_responses) {
    if (!r.until_ms || *r.until_ms <= ctx.now) continue;
    std::string_view key = r.rec_key;
    keys_.insert(key);
    if (key.starts_with(kTaskKeyPrefix)) task_ids_.insert(key.substr(kTaskKeyPrefix.size()));
  }
}

void note_suppression_changes(const RecommendationContext& ctx, TimeHorizon& horizon) {
  for (const RecentResponse& r : ctx.recent_responses) {
    if (r.until_ms) horizon.instant(*r.until_ms);
  }
}

std::int64_t add_saturating(std::int64_t a, std::int64_t b) {
  std::int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max()
               : std::numeric_limits<std::int64_t>::min();
}

bool is_quiet(const RecommendationContext& ctx) {
  return in_quiet_hours(ctx.minute_of_day, ctx.quiet_start, ctx.quiet_end);
}

std::int64_t minutes_left(const RecommendationContext& ctx) {
  if (is_quiet(ctx)) return 0;
  return ((ctx.quiet_start - ctx.minute_of_day) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
}

void note_minutes_left_changes(const RecommendationContext& ctx, std::int64_t value,
                               TimeHorizon& horizon) {
  // Outside the quiet hours the minutes left fall by one a minute, to `value` - 1 at minute
  // start - value + 1; without quiet hours they go back up to a whole day just after start.
  // Only the minute within the day matters, so both are taken modulo a day first.
  const std::int64_t start = ctx.quiet_start % kMinutesPerDay;
  horizon.minute(start - value % kMinutesPerDay + 1);
  horizon.minute(start + 1);
}

const Win* find_slot(const std::vector<Win>& wins, std::string_view slot) {
  for (const Win& win : wins) {
    if (win.slot == slot) return &win;
  }
  return nullptr;
}

const std::string* main_task_id(const RecommendationContext& ctx) {
  const Win* win = find_slot(ctx.wins, "task");
  if (win == nullptr || win->state != "open" || !win->task_id) return nullptr;
  return &*win->task_id;
}

}  // namespace kestro
