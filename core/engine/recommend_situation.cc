/*
 * Implements the Situation helpers and builds the TaskPool: every listed task that is not
 * suppressed becomes TaskFacts, and the aggregates are folded in from these and then from the
 * unlisted tasks' summary, so the wording can compare one task against all open work.
 */
#include "core/engine/recommend_situation.h"

#include <algorithm>

#include "core/engine/vocabulary.h"

namespace kestro {
namespace recommender {

bool Situation::enabled(std::string_view kind) const {
  // A kind is enabled unless it appears in disabled_kinds; an empty list enables every kind.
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
      // Due tasks without an estimate add 0, and the sum saturates instead of overflowing.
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
  // Unlisted tasks feed only the quick count, smallest estimate and oldest creation, never
  // eligible or due_minutes.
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
}  // namespace kestro
