#include "core/engine/day_snapshot.h"

#include <limits>

#include "core/engine/task_rank.h"
#include "core/engine/vocabulary.h"

namespace kestro {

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

std::int64_t open_task_count(const RecommendationContext& ctx) {
  return static_cast<std::int64_t>(ctx.tasks.size()) + ctx.unlisted.count;
}

void note_task_age_changes(const RecommendationContext& ctx, TimeHorizon& horizon) {
  const DayNumber today = parse_date(ctx.today).value_or(0);
  for (const OpenTask& task : ctx.tasks) note_base_score_changes(task, today, horizon);
  if (ctx.unlisted.next_age_step) horizon.instant(*ctx.unlisted.next_age_step);
}

}  // namespace kestro
