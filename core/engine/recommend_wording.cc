/*
 * Turns a chosen candidate into a Suggestion of message keys and parameters. task_suggestion runs
 * two first-match cascades over the task's due distance, postponements, estimate and importance
 * and the pool's aggregates: one picks the detail and suggested minutes, the other the reason.
 * simple_suggestion and rest build the non-task suggestions.
 */
#include "core/engine/recommend_wording.h"

#include <algorithm>

#include "core/engine/vocabulary.h"

namespace kestro {
namespace recommender {

Suggestion task_suggestion(const Situation& s, const TaskPool& pool, const TaskFacts& facts) {
  const OpenTask& task = *facts.task;
  const RecommendationContext& ctx = s.ctx;
  const auto& diff = facts.diff;
  const auto& estimate = task.estimate_minutes;

  Suggestion out;
  out.key = task_key(task.id);
  out.kind = "task";
  out.task_id = task.id;
  out.headline_key = "next.task.headline";
  out.params["title"] = task.title;

  // Detail and minutes.
  std::int64_t timebox = ctx.available ? std::clamp<std::int64_t>(*ctx.available, 5, 25) : 10;
  std::optional<std::int64_t> minutes;
  // diff is days until due, negative when overdue; an overdue task takes this first branch and
  // gets no minutes.
  if (diff && *diff < 0) {
    out.detail_key = "next.task.detail.overdue";
  } else if (task.postponed_count >= 3) {
    out.detail_key = "next.task.detail.start";
    minutes = 5;
  } else if (estimate && *estimate > ctx.available.value_or(29)) {
    out.detail_key = "next.task.detail.timebox";
    minutes = timebox;
  } else if (estimate && *estimate >= 16) {
    out.detail_key = "next.task.detail.estimate";
    minutes = estimate;
  } else if (estimate && pool.quick_count >= 2 && task.importance != 2 &&
             !(diff && *diff >= 0 && *diff <= 7)) {
    out.detail_key = "next.task.detail.smallest";
    minutes = estimate;
  } else if (estimate) {
    out.detail_key = "next.task.detail.quick";
    minutes = estimate;
  } else if (task.importance == 2) {
    out.detail_key = "next.task.detail.timebox";
    minutes = timebox;
  } else {
    out.detail_key = "next.task.detail.none";
  }
  if (minutes) {
    out.minutes = minutes;
    out.params["minutes"] = *minutes;
  }
  if (out.detail_key == "next.task.detail.smallest") out.params["count"] = pool.quick_count;

  // Reason.
  if (diff && *diff <= 0 && pool.due_minutes > s.minutes_left) {
    out.reason_key = "next.reason.overloaded";
    out.params["dueMinutes"] = pool.due_minutes;
  } else if (diff && *diff == -1) {
    out.reason_key = "next.reason.overdue.yesterday";
  } else if (diff && *diff < -1) {
    out.reason_key = "next.reason.overdue.days";
    out.params["days"] = -*diff;
  } else if (diff && *diff == 0) {
    out.reason_key = "next.reason.dueToday";
  } else if (diff && *diff == 1) {
    out.reason_key = "next.reason.dueTomorrow";
  } else if (diff && *diff <= 7) {
    out.reason_key = "next.reason.dueSoon";
    out.params["days"] = *diff;
  } else if (task.postponed_count >= 2) {
    out.reason_key = "next.reason.postponed";
    out.params["times"] = task.postponed_count;
  } else if (task.importance == 2) {
    out.reason_key = "next.reason.important";
  } else if (pool.is_main(task)) {
    out.reason_key = "next.reason.mainTask";
  } else if (estimate && ctx.available && *estimate <= *ctx.available) {
    out.reason_key = "next.reason.fits";
    out.params["available"] = *ctx.available;
  } else if (pool.eligible.size() < 2) {
    out.reason_key = "next.reason.best";
  } else if (estimate && estimate == pool.smallest_estimate) {
    out.reason_key = "next.reason.quickest";
  } else if (task.created_at == pool.oldest_creation) {
    out.reason_key = "next.reason.oldest";
  } else {
    out.reason_key = "next.reason.best";
  }
  return out;
}

Suggestion simple_suggestion(std::string key, std::string kind, std::string headline,
                             std::optional<std::string> detail, std::string reason) {
  Suggestion out;
  out.key = std::move(key);
  out.kind = std::move(kind);
  out.headline_key = std::move(headline);
  out.detail_key = std::move(detail);
  out.reason_key = std::move(reason);
  return out;
}

Suggestion rest(std::string_view which) {
  std::string name(which);
  // The name fills every key, so rest("done") gives key "rest:done" and headline
  // "next.rest.done.headline".
  return simple_suggestion("rest:" + name, "rest", "next.rest." + name + ".headline",
                           "next.rest." + name + ".detail", "next.reason.rest." + name);
}

}  // namespace recommender
}  // namespace kestro
