#include "core/engine/today.h"

#include <algorithm>

#include "core/engine/plan_rows.h"
#include "core/engine/repeat_series.h"
#include "core/store/preferences.h"

namespace kestro {
namespace {

// The label of a win other than a task win; a missing action key counts as empty text.
std::optional<std::string> label_key(const Win& win) {
  std::string key = win.action_key.value_or("");
  if (win.action_type == "task") return std::nullopt;
  if (win.action_type == "empty") return "wins.task.empty";
  if (win.action_type == "move") return "activity." + key + ".action";
  if (win.action_type == "health") return "health." + key;
  return "good." + key;
}

// A task win's title. Tasks are only ever soft-deleted, so the row is there, deleted or not;
// should another client have removed it outright, the win shows no title rather than the
// whole view failing.
StoreResult<std::optional<std::string>> task_title(Store& store, const std::string& task_id) {
  return sql::read_row(store.db(), "SELECT title FROM task WHERE id = ?1", sql::first_text,
                       task_id);
}

// The view; when `horizon` is given, also notes where it may change with the clock alone.
StoreResult<TodayView> build_today(Store& store, const LocalNow& clock,
                                   std::optional<std::int64_t> available, TimeHorizon* horizon);

}  // namespace

OrderedJson to_json(const WinView& view) {
  const Win& win = view.win;
  OrderedJson params = OrderedJson::object();
  if (win.action_type == "move") params["minutes"] = win.minutes.value_or(kDefaultActivityMinutes);
  OrderedJson out = OrderedJson::object();
  out["slot"] = win.slot;
  out["state"] = win.state;
  out["actionType"] = win.action_type;
  out["taskId"] = json_or_null(win.task_id);
  out["title"] = json_or_null(view.title);
  out["labelKey"] = json_or_null(label_key(win));
  out["params"] = std::move(params);
  out["minutes"] = json_or_null(win.minutes);
  out["replaceable"] =
      (win.action_type == "health" || win.action_type == "good") && win.state != "done";
  return out;
}

OrderedJson to_json(const EasyDayState& easy_day) {
  OrderedJson out = OrderedJson::object();
  out["active"] = easy_day.active;
  out["offer"] = easy_day.offer ? to_json(*easy_day.offer) : OrderedJson(nullptr);
  out["available"] = easy_day.available;
  out["movedCount"] = easy_day.moved_count;
  return out;
}

OrderedJson to_json(const TodayView& view) {
  OrderedJson wins = OrderedJson::array();
  for (const WinView& win : view.wins) wins.push_back(to_json(win));
  OrderedJson out = OrderedJson::object();
  out["date"] = view.date;
  out["greetingKey"] = view.greeting_key;
  out["timeOfDay"] = view.time_of_day;
  out["next"] = to_json(view.next);
  out["wins"] = std::move(wins);
  out["winsDone"] = view.wins_done;
  out["winsTotal"] = view.wins_total;
  out["dayComplete"] = view.day_complete;
  out["movement"] = to_json(view.movement);
  out["openTaskCount"] = view.open_task_count;
  out["easyDay"] = to_json(view.easy_day);
  return out;
}

StoreResult<TodayView> get_today(Store& store, const LocalNow& clock,
                                 std::optional<std::int64_t> available) {
  return build_today(store, clock, available, nullptr);
}

void note_today_changes(const RecommendationContext& ctx, TimeHorizon& horizon) {
  note_part_of_day_changes(ctx.quiet_start, ctx.quiet_end, horizon);
  note_next_action_changes(ctx, horizon);
  note_easy_day_changes(ctx, horizon);
}

StoreResult<TimedTodayView> get_timed_today(Store& store, const LocalNow& clock) {
  TimeHorizon horizon(clock);
  KESTRO_ASSIGN_OR_RETURN(TodayView view, build_today(store, clock, std::nullopt, &horizon));
  return TimedTodayView{std::move(view), std::move(horizon)};
}

namespace {

StoreResult<TodayView> build_today(Store& store, const LocalNow& clock,
                                   std::optional<std::int64_t> available, TimeHorizon* horizon) {
  // Every read below comes from one snapshot. Today's plan nearly always exists already, so
  // it is looked for inside the snapshot, which is left only when the plan must be built.
  std::optional<sql::Transaction> snapshot;
  {
    KESTRO_ASSIGN_OR_RETURN(auto begun, sql::Transaction::begin(store.db()));
    snapshot.emplace(std::move(begun));
  }
  KESTRO_ASSIGN_OR_RETURN(bool planned, plan_exists(store, clock.today));
  if (!planned) {
    KESTRO_TRY(snapshot->commit());
    snapshot.reset();
    KESTRO_TRY(ensure_plan(store, clock));
    KESTRO_ASSIGN_OR_RETURN(auto begun, sql::Transaction::begin(store.db()));
    snapshot.emplace(std::move(begun));
  }
  // The context carries the preferences the view needs (quiet hours, weekly goal, week
  // start), read once for both.
  KESTRO_ASSIGN_OR_RETURN(RecommendationContext ctx,
                          load_context(*snapshot, store, clock, available));

  TodayView view;
  view.date = clock.today;
  view.next = next_action(ctx);
  KESTRO_TRY(mark_repeating(store, view.next));

  view.wins.reserve(ctx.wins.size());
  for (const Win& win : ctx.wins) {
    WinView item{win, std::nullopt};
    if (win.action_type == "task" && win.task_id) {
      KESTRO_ASSIGN_OR_RETURN(item.title, task_title(store, *win.task_id));
    }
    view.wins.push_back(std::move(item));
  }
  const DayProgress progress = day_progress(ctx.wins, ctx.easy_day_active);
  view.wins_done = progress.done;
  view.wins_total = progress.total;
  view.day_complete = progress.complete;

  KESTRO_ASSIGN_OR_RETURN(view.easy_day.moved_count, easy_day_moved_count(store, clock.today));
  KESTRO_TRY(snapshot->commit());
  view.greeting_key = greeting_key(clock.minute_of_day, ctx.quiet_start, ctx.quiet_end);
  view.time_of_day = time_of_day(clock.minute_of_day);
  view.movement =
      movement_summary(ctx.today, ctx.week_starts_on, ctx.weekly_goal, ctx.session_dates);

  view.easy_day.active = ctx.easy_day_active;
  if (!ctx.easy_day_active) {
    view.easy_day.offer = easy_offer(ctx);
    view.easy_day.available = easy_plan_available(ctx);
  }
  view.open_task_count = open_task_count(ctx);
  if (horizon) note_today_changes(ctx, *horizon);
  return view;
}

}  // namespace

}  // namespace kestro
