// Ranking and choice: every possible suggestion becomes a scored candidate, the candidates
// are ordered, and a primary and two alternatives are picked.
//
// Only the first few candidates of the order are ever shown, so task candidates stay cheap
// (a score and a pointer) and become full suggestions only when chosen, and only the best
// kTaskPrefix tasks of each group are ordered. That is exact: the order is total (two tasks
// always differ by id, and every other kind appears at most once), and the choice below never
// looks past the third task of a group (see rank()).
#include "core/engine/recommend.h"

#include <algorithm>

#include "core/engine/recommend_scores.h"
#include "core/engine/recommend_situation.h"
#include "core/engine/recommend_wording.h"
#include "core/engine/task_rank.h"

namespace kestro {

using namespace recommender;

namespace {

// The number of best tasks per group that the choice of primary and alternatives can reach.
constexpr std::size_t kTaskPrefix = 3;

int kind_order(std::string_view kind) {
  if (kind == "task") return 0;
  if (kind == "plan") return 1;
  if (kind == "move") return 2;
  if (kind == "health") return 3;
  if (kind == "good") return 4;
  return 5;
}

// A candidate in the order: a task (built into a suggestion only when chosen) or one of the
// few other suggestions, held in a side list.
struct Candidate {
  std::int64_t score = 0;
  int kind_order = 0;
  const TaskFacts* task = nullptr;
  std::size_t other = 0;  // index into the other suggestions when task is null

  bool is_due_task() const { return task != nullptr && task->due_by_today(); }
};

bool ranks_before(const Candidate& a, const Candidate& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.kind_order != b.kind_order) return a.kind_order < b.kind_order;
  if (a.task != nullptr && b.task != nullptr) return task_order_less(*a.task->task, *b.task->task);
  return false;
}

// Quiet hours let through only what cannot wait: due today, or overdue and important.
bool passes_quiet_filter(const Situation& s, const TaskFacts& facts) {
  if (!s.quiet) return true;
  if (!facts.diff) return false;
  return *facts.diff == 0 || (*facts.diff < 0 && facts.task->importance == 2);
}

// Orders one group of candidates: every non-task candidate, and of the tasks only the best
// kTaskPrefix. The choice reads at most the primary, the first two feeding entries and the
// first feeding entry of a third kind; when "task" is one of the two kinds to avoid, that
// entry is a non-task (all kept), and otherwise it is the group's first remaining task, so
// three tasks per group always reach far enough.
std::vector<Candidate> rank(std::vector<Candidate> tasks, std::vector<Candidate> others) {
  if (tasks.size() > kTaskPrefix) {
    std::partial_sort(tasks.begin(), tasks.begin() + kTaskPrefix, tasks.end(), ranks_before);
    tasks.resize(kTaskPrefix);
  } else {
    std::sort(tasks.begin(), tasks.end(), ranks_before);
  }
  std::stable_sort(others.begin(), others.end(), ranks_before);
  std::vector<Candidate> merged;
  merged.reserve(tasks.size() + others.size());
  std::merge(tasks.begin(), tasks.end(), others.begin(), others.end(), std::back_inserter(merged),
             ranks_before);
  return merged;
}

}  // namespace

void note_next_action_changes(const RecommendationContext& ctx, TimeHorizon& horizon) {
  Suppressions suppressed(ctx);
  Situation s{ctx, suppressed, parse_date(ctx.today).value_or(0), is_quiet(ctx), minutes_left(ctx)};
  // The quiet hours filter the tasks, drop most other suggestions and name the rest.
  horizon.minute(ctx.quiet_start);
  horizon.minute(ctx.quiet_end);
  note_context_changes(ctx, horizon);
  note_suppression_changes(ctx, horizon);
  note_score_changes(s, horizon);
  note_task_age_changes(ctx, horizon);
  // The wording compares the minutes due with the time left.
  note_minutes_left_changes(ctx, make_pool(s).due_minutes, horizon);
}

NextAction next_action(const RecommendationContext& ctx) {
  Suppressions suppressed(ctx);
  Situation s{ctx, suppressed, parse_date(ctx.today).value_or(0), is_quiet(ctx), minutes_left(ctx)};
  TaskPool pool = make_pool(s);

  std::vector<Candidate> tasks;
  tasks.reserve(pool.eligible.size());
  for (const TaskFacts& facts : pool.eligible) {
    if (!passes_quiet_filter(s, facts)) continue;
    tasks.push_back(
        Candidate{score_task(ctx, s.today, pool.is_main(*facts.task), facts), 0, &facts, 0});
  }

  std::vector<Scored> others;
  for (auto make :
       {plan_candidate, move_candidate, health_candidate, good_candidate, break_candidate}) {
    if (auto c = make(s)) others.push_back(std::move(*c));
  }
  std::vector<Candidate> other_candidates;
  for (std::size_t i = 0; i < others.size(); ++i) {
    other_candidates.push_back(
        Candidate{others[i].score, kind_order(others[i].suggestion.kind), nullptr, i});
  }

  auto suggestion_of = [&](const Candidate& c) {
    return c.task != nullptr ? task_suggestion(s, pool, *c.task) : others[c.other].suggestion;
  };

  bool settled =
      ctx.wins.size() == 3 && std::none_of(ctx.wins.begin(), ctx.wins.end(),
                                           [](const Win& w) { return w.state == "open"; });

  // The primary, and the ordered entries that feed the alternatives: `feed` then `feed_more`.
  NextAction next;
  std::vector<Candidate> feed;
  std::vector<Candidate> feed_more;
  std::size_t feed_from = 0;
  if (!ctx.easy_day_active) {
    feed = rank(std::move(tasks), std::move(other_candidates));
    if (!settled || (!feed.empty() && feed.front().is_due_task())) {
      if (feed.empty()) return NextAction{rest(s.quiet ? "night" : "clear"), {}};
      next.primary = suggestion_of(feed.front());
      feed_from = 1;
    } else {
      next.primary = rest("done");
    }
  } else {
    // An easy day keeps to light work: everything but tasks, tasks due by today, and the
    // main task. Other tasks may only appear as alternatives.
    std::erase_if(other_candidates,
                  [&](const Candidate& c) { return others[c.other].suggestion.kind == "plan"; });
    auto heavy = std::stable_partition(tasks.begin(), tasks.end(), [&](const Candidate& c) {
      return c.task->due_by_today() || pool.is_main(*c.task->task);
    });
    std::vector<Candidate> heavy_tasks(std::make_move_iterator(heavy),
                                       std::make_move_iterator(tasks.end()));
    tasks.erase(heavy, tasks.end());
    feed = rank(std::move(tasks), std::move(other_candidates));
    feed_more = rank(std::move(heavy_tasks), {});
    if (feed.empty() || (settled && !feed.front().is_due_task())) {
      next.primary = rest("easy");
    } else {
      next.primary = suggestion_of(feed.front());
      feed_from = 1;
    }
  }

  std::vector<const Candidate*> entries;
  for (std::size_t i = feed_from; i < feed.size(); ++i) entries.push_back(&feed[i]);
  for (const Candidate& c : feed_more) entries.push_back(&c);
  if (entries.empty()) return next;

  next.alternatives.push_back(suggestion_of(*entries[0]));
  if (entries.size() >= 2) {
    const std::string& first_kind = next.alternatives.front().kind;
    const Candidate* second = entries[1];
    for (std::size_t i = 1; i < entries.size(); ++i) {
      std::string_view kind = entries[i]->task != nullptr
                                  ? std::string_view("task")
                                  : std::string_view(others[entries[i]->other].suggestion.kind);
      if (kind != next.primary.kind && kind != first_kind) {
        second = entries[i];
        break;
      }
    }
    next.alternatives.push_back(suggestion_of(*second));
  }
  return next;
}

}  // namespace kestro
