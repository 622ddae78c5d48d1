/*
 * Builds and applies the easy day, which lightens today's plan. Of the open tasks due by today it
 * keeps one anchor plus important and user-kept tasks, and moves the rest onto light days within
 * two weeks. It also shortens an open movement win and sets aside an open good deed.
 * compute_easy_plan works on a RecommendationContext snapshot, easy_plan_json renders the plan,
 * and easy_offer decides whether to suggest it. apply_easy_day and undo_easy_day write it in one
 * write transaction, keeping prior values in easy_day and easy_day_move rows so undo can restore
 * them.
 */
#include "core/engine/easy_day.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "core/engine/plan_rows.h"
#include "core/engine/snapshot_read.h"
#include "core/engine/task_rank.h"
#include "core/engine/vocabulary.h"
#include "core/store/preferences.h"
#include "core/store/task_rows.h"

namespace kestro {
namespace {

// Moved tasks land on the next two weeks; a day is full with two tasks, or with one task and
// more than two hours in all.
constexpr std::int64_t kHorizonDays = 14;
constexpr std::int64_t kDayMinutes = 120;
// Movement planned longer than this is cut down to it, and it is the new length the plan reports.
constexpr std::int64_t kShortMinutes = 10;

[[noreturn]] void fault(const char* expectation) {
  std::fprintf(stderr, "KESTRO.: %s\n", expectation);
  std::abort();
}

// True for a task due today or overdue; a task with no day difference is never due.
bool due_by_today(const OpenTask& task, DayNumber today) {
  auto diff = due_in_days(task, today);
  return diff && *diff <= 0;
}

// Unlike find_slot, passes over wins in the slot that are not open and returns the first open one.
const Win* open_win(const std::vector<Win>& wins, std::string_view slot) {
  for (const Win& win : wins) {
    if (win.slot == slot && win.state == "open") return &win;
  }
  return nullptr;
}

// Load of one future day: tasks due on it and their estimated minutes.
struct DayLoad {
  std::int64_t tasks = 0;
  std::int64_t minutes = 0;
};

}  // namespace

OrderedJson to_json(const EasyOffer& offer) {
  OrderedJson out = OrderedJson::object();
  out["key"] = offer.key;
  out["reasonKey"] = offer.reason_key;
  out["params"] = offer.params;
  return out;
}

namespace {

struct Piled {
  const OpenTask* task;
  std::int64_t score;  // base score
};

// The pile (unordered), the anchor and the load of the next two weeks, in one pass.
struct Gathered {
  std::vector<Piled> pile;
  const OpenTask* anchor = nullptr;
  std::array<DayLoad, kHorizonDays + 1> load{};  // by day offset; entry 0 unused
};

// One pass fills three things. Tasks due 1 to 14 days ahead add to that day's load, and tasks due
// by today join the pile, suppressed or not. The anchor comes from unsuppressed due tasks and
// today's main task, by base score plus kMainTaskBonus for the main task, with task_order_less
// breaking ties. So the anchor can be a main task that is not due and not in the pile.
Gathered gather(const RecommendationContext& ctx, DayNumber today) {
  Suppressions suppressed(ctx);
  const std::string* main_task = main_task_id(ctx);
  Gathered g;
  std::int64_t anchor_total = 0;
  for (const OpenTask& task : ctx.tasks) {
    auto diff = due_in_days(task, today);
    bool due = diff && *diff <= 0;
    if (diff && *diff >= 1 && *diff <= kHorizonDays) {
      g.load[*diff].tasks += 1;
      g.load[*diff].minutes =
          add_saturating(g.load[*diff].minutes, task.estimate_minutes.value_or(0));
    }
    bool is_main = main_task != nullptr && *main_task == task.id;
    if (!due && !is_main) continue;
    std::int64_t score = base_score(task, today, ctx.now);
    if (due) g.pile.push_back({&task, score});
    if (suppressed.task(task.id)) continue;
    std::int64_t total = score + (is_main ? kMainTaskBonus : 0);
    if (g.anchor == nullptr || total > anchor_total ||
        (total == anchor_total && task_order_less(task, *g.anchor))) {
      g.anchor = &task;
      anchor_total = total;
    }
  }
  return g;
}

// The unsuppressed tasks due by today: how many, and their estimates added up.
struct DueLoad {
  std::int64_t count = 0;
  std::int64_t minutes = 0;
};

// Counts only unsuppressed tasks due by today. An unparseable today reads as day 0, and a missing
// estimate adds nothing.
DueLoad due_load(const RecommendationContext& ctx, const Suppressions& suppressed) {
  const DayNumber today = parse_date(ctx.today).value_or(0);
  DueLoad load;
  for (const OpenTask& task : ctx.tasks) {
    if (suppressed.task(task.id) || !due_by_today(task, today)) continue;
    ++load.count;
    load.minutes = add_saturating(load.minutes, task.estimate_minutes.value_or(0));
  }
  return load;
}

// Only an open move win qualifies, and only when its minutes are unknown or at least 11, so a
// 10-minute session is left alone.
bool shortens_movement(const RecommendationContext& ctx) {
  const Win* health = open_win(ctx.wins, "health");
  return health != nullptr && health->action_type == "move" &&
         (!health->minutes || *health->minutes >= kShortMinutes + 1);
}

bool sets_aside_good(const RecommendationContext& ctx) {
  return open_win(ctx.wins, "good") != nullptr;
}

}  // namespace

// The anchor leads the keep list. Every other pile task is kept if its importance is 2 or `keep`
// names it, and otherwise it is moved. Each move updates the load before the next task is placed,
// so higher-scored tasks get the emptier days.
EasyPlan compute_easy_plan(const RecommendationContext& ctx, const std::vector<std::string>& keep) {
  DayNumber today = parse_date(ctx.today).value_or(0);
  Gathered g = gather(ctx, today);
  // Easy-day order: base score descending, then task order.
  std::stable_sort(g.pile.begin(), g.pile.end(), [](const Piled& a, const Piled& b) {
    if (a.score != b.score) return a.score > b.score;
    return task_order_less(*a.task, *b.task);
  });

  EasyPlan plan;
  if (g.anchor != nullptr) {
    plan.anchor = g.anchor->id;
    plan.keep.push_back(g.anchor->id);
  }
  std::unordered_set<std::string_view> kept_by_user(keep.begin(), keep.end());
  auto& load = g.load;
  for (const Piled& p : g.pile) {
    const OpenTask& task = *p.task;
    if (&task == g.anchor) continue;
    if (task.importance == 2 || kept_by_user.contains(task.id)) {
      plan.keep.push_back(task.id);
      continue;
    }
    // The first day with room: no task yet, or one task and at most two hours with this one.
    std::int64_t estimate = task.estimate_minutes.value_or(0);
    std::int64_t offset = 0;
    // For example, day 1 holds one 100-minute task and this task estimates 30. Since 130 exceeds
    // 120, day 1 is passed over, and an empty day 2 gives offset 2.
    for (std::int64_t d = 1; d <= kHorizonDays && offset == 0; ++d) {
      if (load[d].tasks == 0 ||
          (load[d].tasks == 1 && add_saturating(load[d].minutes, estimate) <= kDayMinutes)) {
        offset = d;
      }
    }
    // Every day full: the least busy, the earliest of equals.
    if (offset == 0) {
      offset = 1;
      // Strict less-than keeps the earliest of equally busy days, so fourteen days of two tasks
      // each give day 1.
      for (std::int64_t d = 2; d <= kHorizonDays; ++d) {
        if (load[d].tasks < load[offset].tasks) offset = d;
      }
    }
    load[offset].tasks += 1;
    load[offset].minutes = add_saturating(load[offset].minutes, estimate);
    // Aborts rather than record a move with no from_date.
    if (!task.due_date) fault("everything in the pile has a date");
    plan.moves.push_back(EasyMove{task.id, *task.due_date, format_date(today + offset)});
  }

  plan.shorten_movement = shortens_movement(ctx);
  plan.new_minutes = kShortMinutes;
  plan.set_aside_good = sets_aside_good(ctx);
  // Counts as available only when something would change; keeping the anchor and kept tasks alone
  // does not count.
  plan.available = !plan.moves.empty() || plan.set_aside_good || plan.shorten_movement;
  return plan;
}

// Answers as compute_easy_plan would with an empty keep list, but without sorting or placing. Any
// pile task other than the anchor whose importance is not 2 would move.
bool easy_plan_available(const RecommendationContext& ctx) {
  if (shortens_movement(ctx) || sets_aside_good(ctx)) return true;
  // With nothing kept by the user, every pile task but the anchor and the important ones
  // moves.
  Gathered g = gather(ctx, parse_date(ctx.today).value_or(0));
  return std::any_of(g.pile.begin(), g.pile.end(),
                     [&](const Piled& p) { return p.task != g.anchor && p.task->importance != 2; });
}

// Not offered on an active easy day, in quiet hours, while today's dated easy key is suppressed,
// or with at most one unsuppressed task due. If the due minutes exceed minutes_left, it is offered
// as overloaded. For example, 150 minutes due at 20:00 with quiet hours from 22:00 leaves 120
// minutes. Otherwise two due tasks are not enough, and three or more give the pile reason.
std::optional<EasyOffer> easy_offer(const RecommendationContext& ctx) {
  if (ctx.easy_day_active || is_quiet(ctx)) return std::nullopt;
  Suppressions suppressed(ctx);
  std::string key = dated_key("easy", ctx.today);
  if (suppressed.key(key)) return std::nullopt;

  const DueLoad due = due_load(ctx, suppressed);
  if (due.count <= 1) return std::nullopt;
  EasyOffer offer;
  offer.key = std::move(key);
  if (due.minutes > minutes_left(ctx)) {
    offer.reason_key = "next.easy.offer.overloaded";
    offer.params["dueMinutes"] = due.minutes;
    return offer;
  }
  if (due.count == 2) return std::nullopt;
  offer.reason_key = "next.easy.offer.pile";
  offer.params["count"] = due.count;
  return offer;
}

// Notes the clock thresholds at which easy_offer's answer can change. These are the quiet-hours
// edges, suppressions running out, task scores stepping up with age, and minutes_left falling
// below the due minutes.
void note_easy_day_changes(const RecommendationContext& ctx, TimeHorizon& horizon) {
  horizon.minute(ctx.quiet_start);
  horizon.minute(ctx.quiet_end);
  note_suppression_changes(ctx, horizon);
  note_task_age_changes(ctx, horizon);
  note_minutes_left_changes(ctx, due_load(ctx, Suppressions(ctx)).minutes, horizon);
}

// Plan ids missing from the context's tasks are dropped. Each kept task is labelled anchor,
// important or yours, in that precedence. movement stays JSON null unless the plan shortens it,
// and falls back to the default activity and minutes when the health win or its values are absent.
OrderedJson easy_plan_json(const EasyPlan& plan, const RecommendationContext& ctx) {
  std::unordered_map<std::string_view, const OpenTask*> by_id;
  by_id.reserve(ctx.tasks.size());
  for (const OpenTask& task : ctx.tasks) by_id.emplace(task.id, &task);

  // Member names and order: a contract with the interface.
  OrderedJson keep = OrderedJson::array();
  for (const std::string& id : plan.keep) {
    auto it = by_id.find(id);
    if (it == by_id.end()) continue;
    const char* note = plan.anchor == id             ? "anchor"
                       : it->second->importance == 2 ? "important"
                                                     : "yours";
    OrderedJson item = OrderedJson::object();
    item["id"] = id;
    item["title"] = it->second->title;
    item["note"] = note;
    keep.push_back(std::move(item));
  }
  OrderedJson moves = OrderedJson::array();
  for (const EasyMove& move : plan.moves) {
    auto it = by_id.find(move.task_id);
    if (it == by_id.end()) continue;
    OrderedJson item = OrderedJson::object();
    item["id"] = move.task_id;
    item["title"] = it->second->title;
    item["fromDate"] = move.from_date;
    item["toDate"] = move.to_date;
    moves.push_back(std::move(item));
  }
  OrderedJson movement = nullptr;
  if (plan.shorten_movement) {
    const Win* health = find_slot(ctx.wins, "health");
    movement = OrderedJson::object();
    movement["activity"] =
        health != nullptr ? health->action_key.value_or(kDefaultActivity) : kDefaultActivity;
    movement["fromMinutes"] = health != nullptr ? health->minutes.value_or(kDefaultActivityMinutes)
                                                : kDefaultActivityMinutes;
    movement["toMinutes"] = plan.new_minutes;
  }

  OrderedJson out = OrderedJson::object();
  out["keep"] = std::move(keep);
  out["moves"] = std::move(moves);
  out["movement"] = std::move(movement);
  out["setAsideGood"] = plan.set_aside_good;
  return out;
}

StoreResult<OrderedJson> get_easy_plan(Store& store, const LocalNow& clock,
                                       const std::vector<std::string>& keep) {
  KESTRO_TRY(ensure_plan(store, clock));
  KESTRO_ASSIGN_OR_RETURN(RecommendationContext ctx, load_context(store, clock, std::nullopt));
  return easy_plan_json(compute_easy_plan(ctx, keep), ctx);
}

StoreResult<std::int64_t> easy_day_moved_count(Store& store, std::string_view date) {
  KESTRO_ASSIGN_OR_RETURN(
      auto moved,
      sql::read_row(store.db(), "SELECT COUNT(*) FROM easy_day_move WHERE plan_date = ?1",
                    sql::first_int, date));
  // An empty result counts as 0.
  return moved.value_or(0);
}

// Walks back through easy-day moves to the date the task had before any easy day moved it. It
// returns nullopt if no earlier easy day moved it onto due_date. For example, a task moved on plan
// day 10 from day 10 to 12, then on day 12 from 12 to 14. Asked with day 14, the walk finds the
// day-12 move, then the day-10 move, and returns day 10.
StoreResult<std::optional<std::string>> due_date_before_easy_days(Store& store,
                                                                  const std::string& task_id,
                                                                  const std::string& due_date) {
  struct Move {
    std::string from_date;
    std::string plan_date;
  };
  // Each easy day moves a task forward from its own date, so every step back goes to an
  // earlier plan date and the walk ends. Of two moves onto one date, the later one stands.
  std::optional<std::string> before;
  std::string plan_bound = due_date;
  while (true) {
    KESTRO_ASSIGN_OR_RETURN(
        auto move, sql::read_row(
                       store.db(),
                       "SELECT from_date, plan_date FROM easy_day_move WHERE task_id = ?1 "
                       "AND to_date = ?2 AND plan_date < ?3 ORDER BY plan_date DESC LIMIT 1",
                       [](const sql::Statement& row) {
                         return Move{row.get_text(0), row.get_text(1)};
                       },
                       task_id, before.value_or(due_date), plan_bound));
    if (!move) return before;
    before = std::move(move->from_date);
    plan_bound = std::move(move->plan_date);
  }
}

namespace {

// Runs the statement on the transaction's connection so it joins the open write transaction.
StoreResult<void> run(sql::Transaction& tx, std::string_view statement, const auto&... values) {
  return sql::run(tx.db(), statement, values...);
}

}  // namespace

StoreResult<void> apply_easy_day(Store& store, const LocalNow& clock,
                                 const std::vector<std::string>& keep) {
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return apply_easy_day(tx, store, clock, keep); });
}

// Because easy_day_active is checked under the lock, a repeat apply for the same day changes
// nothing. The prior task, the prior minutes (only when shortening) and whether the good win was
// open go into the easy_day row for undo.
StoreResult<void> apply_easy_day(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                 const std::vector<std::string>& keep) {
  // Looked for under the write lock: of two processes applying at once, the second finds the
  // first one's row and changes nothing.
  KESTRO_TRY(ensure_plan(tx, store, clock));
  KESTRO_ASSIGN_OR_RETURN(bool active, easy_day_active(store, clock.today));
  if (active) return {};
  KESTRO_ASSIGN_OR_RETURN(RecommendationContext ctx, load_context(tx, store, clock, std::nullopt));
  EasyPlan plan = compute_easy_plan(ctx, keep);
  const Win* task_win = open_win(ctx.wins, "task");
  const Win* health_win = find_slot(ctx.wins, "health");

  std::optional<std::string> prior_task = task_win != nullptr ? task_win->task_id : std::nullopt;
  std::optional<std::int64_t> prior_minutes;
  if (plan.shorten_movement && health_win != nullptr) prior_minutes = health_win->minutes;
  KESTRO_TRY(run(tx,
                 "INSERT INTO easy_day (plan_date, applied_at, prior_task_id, prior_minutes, "
                 "good_was_open, device_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                 clock.today, clock.now, prior_task, prior_minutes,
                 std::int64_t{plan.set_aside_good ? 1 : 0}, store.device_id()));

  for (const EasyMove& move : plan.moves) {
    KESTRO_TRY(move_due_date(tx, move.task_id, move.to_date, clock.now));
    // Written even when the task changed meanwhile: undo only restores a task still on the
    // date recorded here, so a stale row restores nothing.
    KESTRO_TRY(run(tx,
                   "INSERT INTO easy_day_move (id, plan_date, task_id, from_date, to_date, "
                   "device_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   win_id(clock.today, move.task_id), clock.today, move.task_id, move.from_date,
                   move.to_date, store.device_id()));
  }

  // With an anchor, today's open task win is pointed at it if it holds another task. With no
  // anchor, the win is cleared only when its task has just been moved away.
  if (task_win != nullptr) {
    if (plan.anchor) {
      if (task_win->task_id != plan.anchor) {
        KESTRO_TRY(set_task_win(store, clock.today, plan.anchor, clock.now));
      }
    } else if (task_win->task_id &&
               std::any_of(plan.moves.begin(), plan.moves.end(),
                           [&](const EasyMove& m) { return m.task_id == *task_win->task_id; })) {
      KESTRO_TRY(set_task_win(store, clock.today, std::nullopt, clock.now));
    }
  }
  if (plan.shorten_movement) {
    KESTRO_TRY(run(tx,
                   "UPDATE daily_action SET minutes = ?2, updated_at = ?3, version = version + 1 "
                   "WHERE id = ?1",
                   win_id(clock.today, "health"), plan.new_minutes, clock.now));
  }
  if (plan.set_aside_good) {
    KESTRO_TRY(set_win_aside(tx, clock.today, "good", clock.now));
  }
  return update_plan_completion(tx, clock.today, clock.now);
}

StoreResult<void> undo_easy_day(Store& store, const LocalNow& clock) {
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return undo_easy_day(tx, store, clock); });
}

// Does nothing when today has no easy_day row. Each restore is guarded. The task win is restored
// only while it is still open and its task is still open and not deleted. The minutes are restored
// only while the health win is still an open move, and the good win only while it is still
// skipped. Today's move and easy_day rows are then deleted.
StoreResult<void> undo_easy_day(sql::Transaction& tx, Store& store, const LocalNow& clock) {
  KESTRO_TRY(ensure_plan(tx, store, clock));
  struct Prior {
    std::optional<std::string> task;
    std::optional<std::int64_t> minutes;
    bool good_was_open = false;
  };
  KESTRO_ASSIGN_OR_RETURN(
      auto prior, sql::read_row(
                      tx.db(),
                      "SELECT prior_task_id, prior_minutes, good_was_open FROM easy_day "
                      "WHERE plan_date = ?1",
                      [](const sql::Statement& row) {
                        return Prior{row.get_opt_text(0), row.get_opt_int(1), row.get_int(2) == 1};
                      },
                      clock.today));
  if (!prior) return {};
  const auto& [prior_task, prior_minutes, good_was_open] = *prior;

  KESTRO_TRY(restore_moved_due_dates(tx, clock.today, clock.now));
  if (prior_task) {
    KESTRO_TRY(run(tx,
                   "UPDATE daily_action SET action_type = 'task', task_id = ?2, updated_at = ?3, "
                   "version = version + 1 "
                   "WHERE id = ?1 AND state = 'open' "
                   "AND EXISTS (SELECT 1 FROM task WHERE id = ?2 AND status = 'open' "
                   "AND deleted_at IS NULL)",
                   win_id(clock.today, "task"), *prior_task, clock.now));
  }
  if (prior_minutes) {
    KESTRO_TRY(run(tx,
                   "UPDATE daily_action SET minutes = ?2, updated_at = ?3, version = version + 1 "
                   "WHERE id = ?1 AND state = 'open' AND action_type = 'move'",
                   win_id(clock.today, "health"), *prior_minutes, clock.now));
  }
  if (good_was_open) {
    KESTRO_TRY(run(tx,
                   "UPDATE daily_action SET state = 'open', updated_at = ?2, "
                   "version = version + 1 WHERE id = ?1 AND state = 'skipped'",
                   win_id(clock.today, "good"), clock.now));
  }
  KESTRO_TRY(run(tx, "DELETE FROM easy_day_move WHERE plan_date = ?1", clock.today));
  KESTRO_TRY(run(tx, "DELETE FROM easy_day WHERE plan_date = ?1", clock.today));
  return update_plan_completion(tx, clock.today, clock.now);
}

}  // namespace kestro
