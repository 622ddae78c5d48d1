// Reading the open tasks for the recommender.
//
// On a store of thousands of open tasks, reading every row cost more than everything else the
// Today view does, yet the rules look at only a few tasks one by one; what they need of all
// the others is a count, two minimums and an instant, which SQLite answers from indexes.
//
// A narrowed read lists (ctx.tasks):
//  1. every task with a due date up to kListedDays ahead: the due and overdue ones (the easy
//     day's pile, the due load, the overload wording) and the next two weeks (the easy day
//     counts them day by day, the evening reminder looks at tomorrow);
//  2. today's main task, every suppressed task, any row with a value of an odd type that
//     another client wrote (the classes below compare integers and texts) and any due date
//     that does not parse (it counts as none);
//  3. of the rest (the "far" tasks: undated, or due after kListedDays), the best kCandidates by
//     score and task order, which is as far as the choice can reach.
// Every open task that is not listed is therefore far, unsuppressed and not the main task;
// ctx.unlisted sums those up. Invariant: listed and unlisted partition the open tasks.
//
// Why the best far tasks can be found without reading them all: a far task's score depends
// only on its importance (0, 2 or other), its postponements (clamped to 0..3), whether it has
// a date, its age when undated (the steps of a week and of thirty days) and where its
// estimate lies among the steps that the estimate terms compare against. So the far tasks
// fall into finitely many classes whose members all score alike, and a class's score is the
// score of any member, computed here by the rule itself (score_task) on a representative.
// Classes are visited by falling score; each gives its first tasks in task order through one
// query on idx_task_open_rank; the walk stops once kCandidates tasks are found and the next
// class scores lower. Classes whose importance and postponement no far task has are passed
// over after one look. A randomized test holds the narrowed choice to the full ranking.
#include "core/engine/open_task_read.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/engine/task_rank.h"
#include "core/engine/task_score.h"
#include "core/engine/vocabulary.h"
#include "core/store/schema.h"

namespace kestro {
namespace {

using recommender::estimate_steps;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Below this many open tasks the whole list is cheaper than the narrowing's queries.
constexpr std::int64_t kNarrowFrom = 256;
// Dated tasks up to this many days ahead are always listed: the easy day's two weeks.
constexpr DayNumber kListedDays = 14;
// The best tasks of a group that the choice can reach (see rank() in recommend.cc).
constexpr std::int64_t kCandidates = 3;

// The open tasks through one of the partial indexes of open tasks. Without statistics SQLite
// prefers the shared schema's (status, due_date) index, which then looks up every open row.
constexpr const char* kOpenByEstimate =
    " FROM task INDEXED BY idx_task_open_by_estimate WHERE status = 'open' AND deleted_at IS NULL";
constexpr const char* kOpenByCreation =
    " FROM task INDEXED BY idx_task_open_by_created WHERE status = 'open' AND deleted_at IS NULL";
// A far task: undated, or with a date after ?1. A text after ?1 that is no date passes too;
// such tasks are listed by themselves, so the queries below leave them out by id or skip them.
constexpr const char* kFar = " AND (due_date IS NULL OR due_date > ?1)";

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_sub_overflow(a, b, &out)) return b > 0 ? kMin : kMax;
  return out;
}

// An inclusive range of a column's values; a single value is queried with "=", which lets the
// index give the rows in task order.
struct Span {
  std::int64_t lo = kMin;
  std::int64_t hi = kMax;
  bool single() const { return lo == hi; }
  std::int64_t representative() const { return lo == kMin ? hi : lo; }
};

// One class of far tasks that all score alike. Its importance and postponement spans are
// numbered so that classes sharing them can share what is known of them.
struct FarClass {
  Span importance;
  Span postponed;
  int group = 0;  // importance and postponement span together, 0..kGroups-1
  bool undated = true;
  Span created;                  // undated only: the age step it lies in
  std::optional<Span> estimate;  // none: no estimate
  std::int64_t score = 0;
};

// The estimate ranges with no step inside, over all integers.
std::vector<Span> estimate_spans(const RecommendationContext& ctx) {
  std::vector<std::int64_t> steps = estimate_steps(ctx);
  std::erase(steps, kMax);
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  std::vector<Span> spans;
  std::int64_t from = kMin;
  for (std::int64_t step : steps) {
    if (step >= from) spans.push_back({from, step});
    from = step + 1;
  }
  spans.push_back({from, kMax});
  return spans;
}

constexpr Span kImportances[] = {{2, 2}, {1, 1}, {0, 0}, {kMin, -1}, {3, kMax}};
constexpr Span kPostponements[] = {{0, 0}, {1, 1}, {2, 2}, {3, kMax}, {kMin, -1}};
constexpr int kGroups = std::size(kImportances) * std::size(kPostponements);

std::vector<FarClass> far_classes(const RecommendationContext& ctx, DayNumber today) {
  // Undated by age step, then dated.
  const EpochMs month_ago = saturating_sub(ctx.now, kAgeStepMonthMs);
  const EpochMs week_ago = saturating_sub(ctx.now, kAgeStepWeekMs);
  std::vector<std::pair<bool, Span>> kinds = {{true, {kMin, month_ago}},
                                              {true, {month_ago + 1, week_ago}},
                                              {true, {week_ago + 1, kMax}},
                                              {false, {}}};
  std::vector<std::optional<Span>> estimates = {std::nullopt};
  for (const Span& span : estimate_spans(ctx)) estimates.push_back(span);

  const std::string far_date = format_date(today + kListedDays + 1);
  std::vector<FarClass> classes;
  classes.reserve(std::size(kImportances) * std::size(kPostponements) * kinds.size() *
                  estimates.size());
  OpenTask sample;
  int group = 0;
  for (const Span& importance : kImportances) {
    for (const Span& postponed : kPostponements) {
      for (const auto& [undated, created] : kinds) {
        if (created.lo > created.hi) continue;  // a clock near the ends of time
        for (const auto& estimate : estimates) {
          FarClass c{importance, postponed, group, undated, created, estimate, 0};
          sample.importance = importance.representative();
          sample.postponed_count = postponed.representative();
          sample.due_date = undated ? std::nullopt : std::optional(far_date);
          sample.created_at = undated ? created.representative() : ctx.now;
          sample.estimate_minutes =
              estimate ? std::optional(estimate->representative()) : std::nullopt;
          // Never the main task: that one is listed by itself.
          c.score = recommender::score_task(ctx, today, /*is_main=*/false,
                                            recommender::facts_of(sample, today));
          classes.push_back(c);
        }
      }
      ++group;
    }
  }
  std::stable_sort(classes.begin(), classes.end(),
                   [](const FarClass& a, const FarClass& b) { return a.score > b.score; });
  return classes;
}

// `columns` of the open tasks with the class's importance (?2, ?3) and postponement (?4, ?5),
// through idx_task_open_rank. Only fixed texts are joined.
std::string select_group(const char* columns, const FarClass& c) {
  std::string sql = std::string("SELECT ") + columns +
                    " FROM task INDEXED BY idx_task_open_rank WHERE status = 'open' AND "
                    "deleted_at IS NULL";
  sql += c.importance.single() ? " AND importance = ?2" : " AND importance BETWEEN ?2 AND ?3";
  sql +=
      c.postponed.single() ? " AND postponed_count = ?4" : " AND postponed_count BETWEEN ?4 AND ?5";
  return sql;
}

// The query for a class's first `?10` tasks in task order. Every value is a parameter: ?1 the
// last listed date, ?2..?9 the spans, ?10 the count.
std::string class_query(const FarClass& c) {
  std::string sql = select_group(kOpenTaskColumns, c);
  sql +=
      c.undated ? " AND due_date IS NULL AND created_at BETWEEN ?6 AND ?7" : " AND due_date > ?1";
  sql += c.estimate ? " AND estimate_minutes BETWEEN ?8 AND ?9" : " AND estimate_minutes IS NULL";
  sql += " ORDER BY ";
  if (!c.undated) sql += "due_date, ";
  if (c.estimate) sql += "estimate_minutes, ";
  sql += "created_at, id LIMIT ?10";
  return sql;
}

StoreResult<void> read_class(Store& store, const FarClass& c, const std::string& last_listed,
                             std::int64_t limit, std::vector<OpenTask>& out) {
  KESTRO_ASSIGN_OR_RETURN(auto stmt, store.db().prepare(class_query(c)));
  const Span estimate = c.estimate.value_or(Span{});
  stmt.bind(1, last_listed)
      .bind(2, c.importance.lo)
      .bind(3, c.importance.hi)
      .bind(4, c.postponed.lo)
      .bind(5, c.postponed.hi)
      .bind(6, c.created.lo)
      .bind(7, c.created.hi)
      .bind(8, estimate.lo)
      .bind(9, estimate.hi)
      .bind(10, limit);
  while (true) {
    KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
    if (!row) return {};
    out.push_back(read_open_task(stmt));
  }
}

// Whether any far task has the class's importance and postponement. Most stores use few of
// these pairs, and one look at the head of the pair's part of idx_task_open_rank spares the
// queries of all the classes that share it.
StoreResult<bool> group_has_far_tasks(Store& store, const FarClass& c,
                                      const std::string& last_listed) {
  const std::string sql = select_group("1", c) + kFar + " LIMIT 1";
  KESTRO_ASSIGN_OR_RETURN(auto stmt, store.db().prepare(sql));
  stmt.bind(1, last_listed).bind(2, c.importance.lo).bind(4, c.postponed.lo);
  // ?3 and ?5 exist only in the texts of a range.
  if (!c.importance.single()) stmt.bind(3, c.importance.hi);
  if (!c.postponed.single()) stmt.bind(5, c.postponed.hi);
  return stmt.step();
}

StoreResult<std::int64_t> count(Store& store, std::string_view sql) {
  KESTRO_ASSIGN_OR_RETURN(auto n, sql::read_row(store.db(), sql, sql::first_int));
  return n.value_or(0);
}

// The ids of today's main task and of the suppressed tasks.
std::vector<std::string> pinned_ids(const RecommendationContext& ctx) {
  std::vector<std::string> ids;
  if (const std::string* main = main_task_id(ctx)) ids.push_back(*main);
  for (const RecentResponse& r : ctx.recent_responses) {
    if (!r.until_ms || *r.until_ms <= ctx.now) continue;
    if (r.rec_key.starts_with(kTaskKeyPrefix)) {
      ids.push_back(r.rec_key.substr(kTaskKeyPrefix.size()));
    }
  }
  return ids;
}

std::string json_array(const std::vector<std::string>& texts) {
  Json array = Json::array();
  for (const std::string& text : texts) array.push_back(text);
  return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Adds `task` to the list unless `listed` holds it already; true when added.
bool list_once(RecommendationContext& ctx, std::unordered_set<std::string>& listed, OpenTask task) {
  if (!listed.insert(task.id).second) return false;
  ctx.tasks.push_back(std::move(task));
  return true;
}

StoreResult<void> load_narrowed(Store& store, RecommendationContext& ctx, DayNumber today,
                                std::int64_t open_count) {
  const std::string last_listed = format_date(today + kListedDays);
  // 1. Near dates, and texts before them that are no date. Often the most rows by far, so
  // the later steps leave them out in their queries instead of asking a set.
  constexpr const char* kNear = "due_date IS NOT NULL AND due_date <= ?1";
  KESTRO_TRY(sql::for_each_row(
      store.db(),
      std::string("SELECT ") + kOpenTaskColumns +
          " FROM task INDEXED BY idx_task_open_by_due WHERE status = 'open' AND deleted_at IS NULL"
          " AND " +
          kNear,
      [&](const sql::Statement& row) { ctx.tasks.push_back(read_open_task(row)); }, last_listed));
  const std::size_t near_count = ctx.tasks.size();

  // 2. Odd rows, dates that are no date among them (their own partial index, nearly always
  // empty; the condition is its text), the main task and the suppressed ones.
  std::unordered_set<std::string> listed;
  KESTRO_TRY(sql::for_each_row(
      store.db(),
      std::string("SELECT ") + kOpenTaskColumns +
          " FROM task INDEXED BY idx_task_open_odd_values WHERE status = 'open' AND deleted_at "
          "IS NULL AND (" +
          schema::kOddOpenTask + ") AND NOT (" + kNear + ")",
      [&](const sql::Statement& row) { list_once(ctx, listed, read_open_task(row)); },
      last_listed));
  const std::vector<std::string> pinned = pinned_ids(ctx);
  if (!pinned.empty()) {
    KESTRO_TRY(sql::for_each_row(
        store.db(),
        // "+status" keeps SQLite from walking the open tasks by status: the ids find the rows.
        std::string("SELECT ") + kOpenTaskColumns +
            " FROM task WHERE id IN (SELECT value FROM json_each(?2)) AND +status = 'open' AND "
            "deleted_at IS NULL AND NOT (" +
            kNear + ")",
        [&](const sql::Statement& row) { list_once(ctx, listed, read_open_task(row)); },
        last_listed, json_array(pinned)));
  }

  // 3. The best far tasks, class by class. Tasks listed in step 2 may be met on the way (a
  // pinned task, a text after the last listed date that is no date); they do not count, so
  // each class reads that many more.
  const std::int64_t per_class =
      kCandidates + static_cast<std::int64_t>(ctx.tasks.size() - near_count);
  std::int64_t found = 0;
  std::int64_t far_left = open_count - static_cast<std::int64_t>(ctx.tasks.size());
  std::optional<std::int64_t> enough_at;  // the score at which kCandidates were reached
  std::vector<OpenTask> rows;
  enum class Group : char { kUnknown, kEmpty, kUsed };
  std::array<Group, kGroups> groups{};
  for (const FarClass& c : far_classes(ctx, today)) {
    if (far_left <= 0 || (enough_at && c.score < *enough_at)) break;
    if (groups[c.group] == Group::kUnknown) {
      KESTRO_ASSIGN_OR_RETURN(bool used, group_has_far_tasks(store, c, last_listed));
      groups[c.group] = used ? Group::kUsed : Group::kEmpty;
    }
    if (groups[c.group] == Group::kEmpty) continue;
    rows.clear();
    KESTRO_TRY(read_class(store, c, last_listed, per_class, rows));
    std::int64_t taken = 0;
    for (OpenTask& task : rows) {
      if (taken == kCandidates) break;
      if (list_once(ctx, listed, std::move(task))) ++taken;
    }
    found += taken;
    far_left -= taken;
    if (!enough_at && found >= kCandidates) enough_at = c.score;
  }

  // The rest: far, unsuppressed, not the main task.
  std::vector<std::string> far_listed;
  for (std::size_t i = near_count; i < ctx.tasks.size(); ++i) far_listed.push_back(ctx.tasks[i].id);
  const std::string far_listed_json = json_array(far_listed);
  UnlistedTasks& rest = ctx.unlisted;
  rest.count = open_count - static_cast<std::int64_t>(ctx.tasks.size());
  if (rest.count <= 0) {
    rest = {};
    return {};
  }
  {
    KESTRO_ASSIGN_OR_RETURN(auto quick,
                            sql::read_row(store.db(),
                                          std::string("SELECT count(*)") + kOpenByEstimate +
                                              " AND estimate_minutes < ?1",
                                          sql::first_int, kQuickEstimateBelow));
    rest.quick_count = quick.value_or(0);
    for (const OpenTask& task : ctx.tasks) {
      if (task.estimate_minutes && *task.estimate_minutes < kQuickEstimateBelow) {
        --rest.quick_count;
      }
    }
  }
  // Both walk their index from the low end to the first unlisted task.
  const std::string far_unlisted =
      std::string(kFar) + " AND id NOT IN (SELECT value FROM json_each(?2))";
  KESTRO_ASSIGN_OR_RETURN(
      rest.smallest_estimate,
      sql::read_row(store.db(),
                    std::string("SELECT estimate_minutes") + kOpenByEstimate + far_unlisted +
                        " AND estimate_minutes IS NOT NULL ORDER BY estimate_minutes LIMIT 1",
                    sql::first_int, last_listed, far_listed_json));
  KESTRO_ASSIGN_OR_RETURN(rest.oldest_creation,
                          sql::read_row(store.db(),
                                        std::string("SELECT created_at") + kOpenByCreation +
                                            far_unlisted + " ORDER BY created_at LIMIT 1",
                                        sql::first_int, last_listed, far_listed_json));
  // The age steps of every undated task; for listed ones they are noted again, which is
  // harmless.
  for (EpochMs step : {kAgeStepWeekMs, kAgeStepMonthMs}) {
    KESTRO_ASSIGN_OR_RETURN(
        auto created,
        sql::read_row(store.db(),
                      std::string("SELECT created_at") + kOpenByCreation +
                          " AND due_date IS NULL AND created_at > ?1 AND created_at <= ?2 "
                          "ORDER BY created_at LIMIT 1",
                      sql::first_int, saturating_sub(ctx.now, step), kMax - step));
    if (created) {
      const EpochMs at = *created + step;
      if (!rest.next_age_step || at < *rest.next_age_step) rest.next_age_step = at;
    }
  }
  return {};
}

}  // namespace

StoreResult<void> load_open_tasks(Store& store, RecommendationContext& ctx, TaskReading reading) {
  ctx.tasks.clear();
  ctx.unlisted = {};
  auto today = parse_date(ctx.today);
  if (!today) return unexpected(StoreError::invalid("today is not a date"));
  std::int64_t open_count = 0;
  if (reading != TaskReading::kAll) {
    KESTRO_ASSIGN_OR_RETURN(open_count,
                            count(store, std::string("SELECT count(*)") + kOpenByCreation));
  }
  if (reading == TaskReading::kAll ||
      (reading == TaskReading::kAutomatic && open_count < kNarrowFrom)) {
    KESTRO_ASSIGN_OR_RETURN(ctx.tasks, open_tasks(store));
    return {};
  }
  return load_narrowed(store, ctx, *today, open_count);
}

}  // namespace kestro
