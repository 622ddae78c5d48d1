// The recommender turns every possible suggestion into a scored candidate, orders them and
// picks a primary and two alternatives.
//
// Only the first few candidates of the order are ever shown, so task candidates stay cheap
// (a score and a pointer) and become full suggestions only when chosen, and only the best
// kTaskPrefix tasks of each group are ordered. That is exact: the order is total (two tasks
// always differ by id, and every other kind appears at most once), and the choice below never
// looks past the third task of a group (see rank()).
#include "core/engine/recommend.h"

#include <algorithm>
#include <limits>

#include "core/engine/easy_day.h"
#include "core/engine/movement.h"
#include "core/engine/vocabulary.h"
#include "core/store/preferences.h"

namespace kestro {
namespace {

// Windows of the recent-event reads and of the counts made from them.
constexpr EpochMs kCompletionLookback = 10'800'000;  // 3 hours
constexpr EpochMs kResponseLookback = 604'800'000;   // 7 days
constexpr EpochMs kAfterWorkWindow = 7'200'000;      // 2 hours
constexpr EpochMs kBreakWindow = 5'400'000;          // 90 minutes
constexpr DayNumber kSessionLookbackDays = 14;

// What the recommender adds to a task's base score. A "short" task has an estimate of at most
// short_max minutes, a "long" one at least long_min; the morning runs from dawn to noon and
// the evening from 18:00.
constexpr struct {
  std::int64_t short_max = 10;
  std::int64_t long_min = 30;
  std::int64_t short_in_evening = 4;
  std::int64_t long_in_morning = 6;
  std::int64_t long_in_evening = -6;
  std::int64_t fits_available = 8;
  std::int64_t too_long_and_not_due = -20;
} kTaskTerms;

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

// An eligible task with its due date resolved once.
struct TaskFacts {
  const OpenTask* task = nullptr;
  std::optional<std::int64_t> diff;  // due day minus today, with a valid due date

  bool due_by_today() const { return diff && *diff <= 0; }
};

TaskFacts facts_of(const OpenTask& task, DayNumber today) {
  return TaskFacts{&task, due_in_days(task, today)};
}

// The eligible tasks and the aggregates that the detail and reason rules compare against.
struct TaskPool {
  std::vector<TaskFacts> eligible;
  const std::string* main_task = nullptr;
  std::int64_t due_minutes = 0;
  std::int64_t quick_count = 0;
  std::optional<std::int64_t> smallest_estimate;
  std::optional<EpochMs> oldest_creation;

  bool is_main(const OpenTask& task) const { return main_task != nullptr && *main_task == task.id; }
};

// What every candidate rule needs besides the context.
struct Situation {
  const RecommendationContext& ctx;
  const Suppressions& suppressed;
  DayNumber today = 0;
  bool quiet = false;
  std::int64_t minutes_left = 0;

  bool enabled(std::string_view kind) const {
    return std::find(ctx.disabled_kinds.begin(), ctx.disabled_kinds.end(), kind) ==
           ctx.disabled_kinds.end();
  }
  std::int64_t dismiss_penalty(std::string_view kind) const {
    std::int64_t count = 0;
    for (const RecentResponse& r : ctx.recent_responses) {
      if (r.kind == kind && r.event_type == "dismiss") ++count;
    }
    return -kOtherScores.per_dismissal * std::min(count, kOtherScores.dismissals_counted);
  }
  std::string dated(std::string_view kind) const { return dated_key(kind, ctx.today); }
};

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
      if (estimate < 16) ++pool.quick_count;
      if (!pool.smallest_estimate || estimate < *pool.smallest_estimate) {
        pool.smallest_estimate = estimate;
      }
    }
    if (!pool.oldest_creation || task.created_at < *pool.oldest_creation) {
      pool.oldest_creation = task.created_at;
    }
  }
  return pool;
}

// The base score plus the terms that only the recommender adds: main task, estimate against
// the time of day, estimate against the available minutes.
std::int64_t score_task(const RecommendationContext& ctx, DayNumber today, bool is_main,
                        const TaskFacts& facts) {
  const OpenTask& task = *facts.task;
  std::int64_t score = base_score(task, today, ctx.now);
  if (is_main) score += kMainTaskBonus;
  if (task.estimate_minutes) {
    std::int64_t estimate = *task.estimate_minutes;
    const bool morning =
        ctx.minute_of_day >= kDawnStartMinute && ctx.minute_of_day < kAfternoonStartMinute;
    const bool evening = ctx.minute_of_day >= kEveningStartMinute;
    if (estimate <= kTaskTerms.short_max) {
      if (evening) score += kTaskTerms.short_in_evening;
    } else if (estimate >= kTaskTerms.long_min) {
      if (morning) score += kTaskTerms.long_in_morning;
      if (evening) score += kTaskTerms.long_in_evening;
    }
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

// Quiet hours let through only what cannot wait: due today, or overdue and important.
bool passes_quiet_filter(const Situation& s, const TaskFacts& facts) {
  if (!s.quiet) return true;
  if (!facts.diff) return false;
  return *facts.diff == 0 || (*facts.diff < 0 && facts.task->importance == 2);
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

struct Scored {
  Suggestion suggestion;
  std::int64_t score = 0;
};

std::optional<Scored> plan_candidate(const Situation& s) {
  const Win* task_win = find_slot(s.ctx.wins, "task");
  if (!s.ctx.tasks.empty() || s.quiet || task_win == nullptr || task_win->state != "open" ||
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
  if (win == nullptr || win->state != "open" || win->action_type != "move" || !s.enabled("move") ||
      s.quiet || s.minutes_left < 60) {
    return std::nullopt;
  }
  std::string key = s.dated("move");
  if (s.suppressed.key(key)) return std::nullopt;

  MovementSummary summary =
      movement_summary(ctx.today, ctx.week_starts_on, ctx.weekly_goal, ctx.session_dates);
  std::int64_t minutes = win->minutes.value_or(kDefaultActivityMinutes);
  if (ctx.available) minutes = std::min(minutes, std::max<std::int64_t>(*ctx.available, 5));
  std::string activity = win->action_key.value_or(kDefaultActivity);

  Scored out{simple_suggestion(std::move(key), "move", "activity." + activity + ".action",
                               "next.move.detail", ""),
             summary.must ? kOtherScores.move_needed : kOtherScores.move};
  out.suggestion.params["minutes"] = minutes;
  out.suggestion.minutes = minutes;
  out.score -= s.dismiss_penalty("move");
  if (ctx.minute_of_day >= kAfternoonStartMinute && ctx.minute_of_day < kEveningStartMinute) {
    out.score += kOtherScores.move_in_afternoon;
  }

  auto recent =
      std::count_if(ctx.recent_task_completions.begin(), ctx.recent_task_completions.end(),
                    [&](EpochMs at) { return at >= ctx.now - kAfterWorkWindow; });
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
                kOtherScores.health - s.dismiss_penalty("health")};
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
                       s.dismiss_penalty("good");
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
        return at >= ctx.now - kBreakWindow && (!ctx.last_break || at > *ctx.last_break);
      });
  if (count < 3) return std::nullopt;
  Scored out{simple_suggestion(std::move(key), "break", "next.break.headline", "next.break.detail",
                               "next.reason.break"),
             kOtherScores.take_a_break};
  out.suggestion.params["count"] = static_cast<std::int64_t>(count);
  return out;
}

Suggestion rest(std::string_view which) {
  std::string name(which);
  return simple_suggestion("rest:" + name, "rest", "next.rest." + name + ".headline",
                           "next.rest." + name + ".detail", "next.reason.rest." + name);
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

// ---- Shared predicates ---------------------------------------------------------------------

Suppressions::Suppressions(const RecommendationContext& ctx) {
  for (const RecentResponse& r : ctx.recent_responses) {
    if (!r.until_ms || *r.until_ms <= ctx.now) continue;
    std::string_view key = r.rec_key;
    keys_.insert(key);
    if (key.starts_with(kTaskKeyPrefix)) task_ids_.insert(key.substr(kTaskKeyPrefix.size()));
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
  return ((ctx.quiet_start - ctx.minute_of_day) % 1440 + 1440) % 1440;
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

std::int64_t task_score(const RecommendationContext& ctx, const OpenTask& task) {
  DayNumber today = parse_date(ctx.today).value_or(0);
  TaskFacts facts = facts_of(task, today);
  const std::string* main = main_task_id(ctx);
  return score_task(ctx, today, main != nullptr && *main == task.id, facts);
}

// ---- JSON ----------------------------------------------------------------------------------

OrderedJson to_json(const Suggestion& suggestion) {
  // Member names and order: a contract with the interface.
  OrderedJson out = OrderedJson::object();
  out["key"] = suggestion.key;
  out["kind"] = suggestion.kind;
  out["taskId"] = json_or_null(suggestion.task_id);
  out["headlineKey"] = suggestion.headline_key;
  out["detailKey"] = json_or_null(suggestion.detail_key);
  out["reasonKey"] = suggestion.reason_key;
  out["params"] = suggestion.params;
  out["minutes"] = json_or_null(suggestion.minutes);
  return out;
}

OrderedJson to_json(const NextAction& next) {
  OrderedJson out = OrderedJson::object();
  out["primary"] = to_json(next.primary);
  OrderedJson alternatives = OrderedJson::array();
  for (const Suggestion& s : next.alternatives) alternatives.push_back(to_json(s));
  out["alternatives"] = std::move(alternatives);
  return out;
}

// ---- Context -------------------------------------------------------------------------------

namespace {

// The newest completed break of any age, when none lies in the last seven days. The table
// has no index on kind, and walking the answers back in time to the last break costs every
// answer ever given for a user who never takes one. Break keys are "break:" + date (the kind
// is always the key's part before its first ":"), so the key index finds the break with the
// newest key date, near the end, and the time index then looks only at what came after it;
// the result is the newest break whatever the dates in the keys say.
StoreResult<std::optional<EpochMs>> read_last_break(Store& store) {
  std::optional<EpochMs> newest_by_key;
  {
    KESTRO_ASSIGN_OR_RETURN(auto stmt,
                            store.db().prepare("SELECT at_ms FROM recommendation_event "
                                               "WHERE rec_key >= 'break:' AND rec_key < 'break;' "
                                               "AND kind = 'break' AND event_type = 'complete' "
                                               "ORDER BY rec_key DESC LIMIT 1"));
    KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
    if (!row) return std::optional<EpochMs>();
    newest_by_key = stmt.get_int(0);
  }
  KESTRO_ASSIGN_OR_RETURN(auto stmt,
                          store.db().prepare("SELECT MAX(at_ms) FROM recommendation_event "
                                             "WHERE at_ms > ?1 AND kind = 'break' "
                                             "AND event_type = 'complete'"));
  stmt.bind(1, *newest_by_key);
  KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
  if (row && !stmt.is_null(0)) return std::optional<EpochMs>(stmt.get_int(0));
  return newest_by_key;
}

// The answers of the last seven days, read once: completions of the last three hours go to
// the two completion lists, everything that is not a completion to the recent responses.
// A break completed in these days is the newest of all (the read has no upper bound), which
// spares the search through older answers.
StoreResult<void> read_recent_events(Store& store, RecommendationContext& ctx) {
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt, store.db().prepare("SELECT rec_key, kind, event_type, at_ms, until_ms FROM "
                                    "recommendation_event WHERE at_ms >= ?1"));
  stmt.bind(1, ctx.now - kResponseLookback);
  const EpochMs completions_since = ctx.now - kCompletionLookback;
  while (true) {
    KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
    if (!row) break;
    std::string kind = stmt.get_text(1);
    std::string event_type = stmt.get_text(2);
    EpochMs at = stmt.get_int(3);
    if (event_type != "complete") {
      ctx.recent_responses.push_back(RecentResponse{
          stmt.get_text(0), std::move(kind), std::move(event_type), at, stmt.get_opt_int(4)});
    } else if (kind == "break") {
      if (!ctx.last_break || at > *ctx.last_break) ctx.last_break = at;
    } else if (at >= completions_since) {
      ctx.recent_completions.push_back(at);
      if (kind == "task") ctx.recent_task_completions.push_back(at);
    }
  }
  if (!ctx.last_break) {
    KESTRO_ASSIGN_OR_RETURN(ctx.last_break, read_last_break(store));
  }
  return {};
}

}  // namespace

StoreResult<RecommendationContext> load_context(sql::Transaction& /*snapshot*/, Store& store,
                                                const LocalNow& clock,
                                                std::optional<std::int64_t> available) {
  auto today = parse_date(clock.today);
  if (!today) return unexpected(StoreError::invalid("today is not a date"));

  RecommendationContext ctx;
  ctx.available = available;
  ctx.today = clock.today;
  ctx.minute_of_day = clock.minute_of_day;
  ctx.now = clock.now;

  KESTRO_ASSIGN_OR_RETURN(Preferences prefs, load_preferences(store));
  ctx.disabled_kinds = std::move(prefs.disabled_kinds);
  ctx.weekly_goal = prefs.weekly_goal;
  ctx.week_starts_on = prefs.week_starts_on;
  ctx.quiet_start = prefs.quiet_start_minute;
  ctx.quiet_end = prefs.quiet_end_minute;

  KESTRO_ASSIGN_OR_RETURN(ctx.session_dates,
                          session_dates_since(store, format_date(*today - kSessionLookbackDays)));
  KESTRO_ASSIGN_OR_RETURN(ctx.wins, load_wins(store, clock.today));
  KESTRO_ASSIGN_OR_RETURN(ctx.tasks, open_tasks(store));
  KESTRO_TRY(read_recent_events(store, ctx));
  KESTRO_ASSIGN_OR_RETURN(ctx.easy_day_active, easy_day_active(store, clock.today));
  return ctx;
}

StoreResult<RecommendationContext> load_context(Store& store, const LocalNow& clock,
                                                std::optional<std::int64_t> available) {
  // One read transaction: a consistent snapshot, and one WAL read lock instead of one per
  // statement, which is most of the cost on a small store.
  KESTRO_ASSIGN_OR_RETURN(auto snapshot, sql::Transaction::begin(store.db()));
  KESTRO_ASSIGN_OR_RETURN(RecommendationContext ctx,
                          load_context(snapshot, store, clock, available));
  KESTRO_TRY(snapshot.commit());
  return ctx;
}

// ---- The choice ----------------------------------------------------------------------------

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
