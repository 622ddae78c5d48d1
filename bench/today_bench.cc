// get_today on realistic stores, beside the floor: the bare reads of the rows it cannot avoid
// (every open task, the last seven days of answers) with plain prepared statements. Each
// iteration runs both, so they meet the same caches; the counters give the medians and their
// ratio. Reported time is get_today alone (manual timing).
//
// Cases: (a) a new user with 10 open tasks; (b) a heavy user after five years: 500 open and
// 10,000 done tasks, 1,800 past plans, 100,000 answers, 700 movement sessions; (c) 10,000
// open tasks. Stores are built once per process in a temporary directory.
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/engine/today.h"
#include "core/store/preferences.h"
#include "core/store/store.h"

namespace kestro {
namespace {

// Every day in the built stores is counted back or forward from this day number, and bench_clock
// puts the clock's now on it, so the generated overdue, today and past rows keep the same relation
// to now on every run.
constexpr DayNumber kToday = 20157;  // 2025-03-10, a Monday
// Minutes after midnight of the fixed now: 14 × 60 = 840, so the benchmark always runs at 14:00.
constexpr int kMinute = 14 * 60;

// Builds the fixed UTC clock every get_today call gets: now is kToday × kMsPerDay plus 840 ×
// kMsPerMinute, and next_day_start is midnight of kToday + 1. No system clock is read, so repeated
// runs see the same day.
LocalNow bench_clock() {
  LocalNow clock;
  clock.today = format_date(kToday);
  clock.time_zone = "Etc/UTC";
  clock.minute_of_day = kMinute;
  clock.now = kToday * kMsPerDay + kMinute * kMsPerMinute;
  clock.next_day_start = (kToday + 1) * kMsPerDay;
  return clock;
}

// The row counts that Builder writes for one case; history_days also bounds instant_in_history and
// how far back the sessions are spread.
struct Shape {
  int open_tasks = 0;
  int done_tasks = 0;
  int past_plans = 0;
  int events = 0;
  int sessions = 0;
  int history_days = 30;  // how far back creation instants and answers reach
};

// Keyed by the names the BENCHMARK_CAPTURE cases pass; fixture looks them up with at(), which
// throws on a name that is not here. Five years of history is 5 × 365 + 1 = 1,826 days.
const std::map<std::string, Shape> kShapes = {
    {"a_new_user", {10, 0, 0, 0, 0, 30}},
    {"b_five_years", {500, 10'000, 1'800, 100'000, 700, 1'826}},
    {"c_10k_open", {10'000, 0, 0, 0, 0, 365}},
};

// Fills one store with the rows of a Shape, drawing every choice from one seeded generator. It
// keeps the ids of open and done tasks so that plans and events can refer to real tasks, which is
// why build adds tasks first.
class Builder {
 public:
  // A fixed seed, so a shape gives the same rows in every process and runs can be compared.
  Builder(Store& store, const Shape& shape) : store_(store), shape_(shape), random_(20250310) {}

  void build() {
    // All inserts go into one transaction, committed once after the last row.
    auto tx = sql::Transaction::begin(store_.db());
    check(tx.has_value(), "begin");
    for (int i = 0; i < shape_.open_tasks; ++i) add_task(/*open=*/true);
    for (int i = 0; i < shape_.done_tasks; ++i) add_task(/*open=*/false);
    // Plans for the days before today only, from kToday - 1 back to kToday - past_plans; today has
    // none, so the benchmark's first get_today call is the one that builds it.
    for (int i = 1; i <= shape_.past_plans; ++i) add_plan(kToday - i);
    for (int i = 0; i < shape_.events; ++i) add_event();
    for (int i = 0; i < shape_.sessions; ++i) add_session(i);
    check(tx->commit().has_value(), "commit");
    // Onboarding always saves the preferences.
    Preferences prefs;
    prefs.weekly_goal = 4;
    prefs.disabled_kinds = {"health"};
    // Saved after the commit, through the store's own preferences function rather than a raw
    // insert.
    check(save_preferences(store_, prefs).has_value(), "preferences");
  }

 private:
  // Any failed step aborts the process, so no case is ever timed on a half-built store.
  static void check(bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "building the benchmark store failed: %s\n", what);
      std::abort();
    }
  }
  // Both bounds are inclusive: pick(1, 100) gives one of 100 values. chance(55) is therefore true
  // for 55 of those 100 values.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  // Midnight of a day 0 to history_days back, plus a minute from 07:00 to 22:00; with history_days
  // 30 the day falls between kToday - 30 and kToday.
  EpochMs instant_in_history() {
    return kToday * kMsPerDay - static_cast<EpochMs>(pick(0, shape_.history_days)) * kMsPerDay +
           pick(7 * 60, 22 * 60) * kMsPerMinute;
  }

  // Prepares the statement anew on each call and binds the values in order; the pre-increment
  // gives the first value index 1, matching ?1. A placeholder used twice, such as ?9, takes one
  // value.
  void run(std::string_view sql, auto&&... values) {
    auto stmt = store_.db().prepare(sql);
    check(stmt.has_value(), "prepare");
    int index = 0;
    (stmt->bind(++index, values), ...);
    check(stmt->run().has_value(), "insert");
  }

  void add_task(bool open) {
    std::string id = store_.new_id();
    EpochMs created = instant_in_history();
    std::optional<std::string> due;
    int kind = pick(1, 100);
    // kind 1–8 (8%) makes the task overdue by 1 to 45 days, 9–12 (4%) due today, 13–40 (28%) due 1
    // to 60 days ahead, and the other 60% get no due date.
    if (kind <= 8) {
      due = format_date(kToday - pick(1, 45));  // overdue
    } else if (kind <= 12) {
      due = format_date(kToday);
    } else if (kind <= 40) {
      due = format_date(kToday + pick(1, 60));
    }
    std::optional<std::int64_t> estimate;
    // 55% of tasks get an estimate, one of the eight listed minute counts.
    if (chance(55)) estimate = std::vector<int>{5, 10, 15, 20, 30, 45, 60, 90}[pick(0, 7)];
    // 15% get importance 2; of the rest, 18% get 0, about 15.3% of all, and the remaining 69.7%
    // get 1.
    std::int64_t importance = chance(15) ? 2 : chance(18) ? 0 : 1;
    std::int64_t postponed = chance(70) ? 0 : pick(1, 5);
    std::optional<EpochMs> completed;
    // A done task is completed 0 to 20 whole days after it was created.
    if (!open) completed = created + pick(0, 20) * kMsPerDay;
    run("INSERT INTO task (id, title, importance, due_date, estimate_minutes, status, "
        "completed_at, postponed_count, created_at, updated_at, device_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10)",
        id, "Task " + id.substr(24) + " with a title of ordinary length", importance, due, estimate,
        open ? "open" : "done", completed, postponed, created, store_.device_id());
    (open ? open_ids_ : done_ids_).push_back(std::move(id));
  }

  // Writes one uncompleted plan at 08:00 of the day and its three actions, one per slot (task,
  // health, good), with ids of the form date + ":" + slot.
  void add_plan(DayNumber day) {
    std::string date = format_date(day);
    EpochMs at = day * kMsPerDay + 8 * kMsPerHour;
    run("INSERT INTO daily_plan (plan_date, time_zone, completed_at, created_at, updated_at, "
        "device_id) VALUES (?1, 'Etc/UTC', NULL, ?2, ?2, ?3)",
        date, at, store_.device_id());
    // Each call draws anew: 60% done, then 70% of the remaining 40% open (28%), and 12% skipped.
    auto state = [&] { return chance(60) ? "done" : chance(70) ? "open" : "skipped"; };
    std::optional<std::string> task;
    // The task slot points at a random done task; with no done tasks it is an "empty" action with
    // no task id.
    if (!done_ids_.empty()) task = done_ids_[pick(0, static_cast<int>(done_ids_.size()) - 1)];
    const char* sql =
        "INSERT INTO daily_action (id, plan_date, slot, action_type, task_id, action_key, "
        "minutes, state, created_at, updated_at, device_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10)";
    run(sql, date + ":task", date, "task", task ? "task" : "empty", task, std::nullopt,
        std::nullopt, state(), at, store_.device_id());
    // 40% of health slots are a 20-minute walk of type move; the rest are a water action with no
    // minutes.
    bool move = chance(40);
    run(sql, date + ":health", date, "health", move ? "move" : "health", std::nullopt,
        move ? "walk" : "water", move ? std::optional<std::int64_t>(20) : std::nullopt, state(), at,
        store_.device_id());
    run(sql, date + ":good", date, "good", "good", std::nullopt, "thank", std::nullopt, state(), at,
        store_.device_id());
  }

  // Writes one recommendation response at an instant in the history.
  void add_event() {
    EpochMs at = instant_in_history();
    std::string date = format_date(at / kMsPerDay);
    int roll = pick(1, 100);
    std::string kind;
    std::string key;
    // Half the time the task keys come from done tasks, when there are any, otherwise from open
    // ones; the reference binds to the chosen vector itself.
    const auto& tasks = chance(50) && !done_ids_.empty() ? done_ids_ : open_ids_;
    // 45% of events answer a task recommendation; the rest, and every event when the chosen list
    // is empty, take one of six other kinds. Their key is "plan:add" for plan and kind + ":" +
    // date otherwise.
    if (roll <= 45 && !tasks.empty()) {
      kind = "task";
      key = "task:" + tasks[pick(0, static_cast<int>(tasks.size()) - 1)];
    } else {
      static const char* const kKinds[] = {"move", "health", "good", "break", "plan", "easy"};
      kind = kKinds[pick(0, 5)];
      key = kind == "plan" ? "plan:add" : kind + ":" + date;
    }
    int type = pick(1, 100);
    // 35% complete, 35% dismiss, 20% postpone and 10% replace.
    const char* event_type = type <= 35   ? "complete"
                             : type <= 70 ? "dismiss"
                             : type <= 90 ? "postpone"
                                          : "replace";
    std::optional<EpochMs> until;
    // A dismiss lasts until the next midnight after the event, a postpone or replace for two
    // hours, and a complete has no end.
    if (std::string_view(event_type) == "dismiss") {
      until = (at / kMsPerDay + 1) * kMsPerDay;
    } else if (std::string_view(event_type) != "complete") {
      until = at + 2 * kMsPerHour;
    }
    run("INSERT INTO recommendation_event (id, rec_key, kind, event_type, at_ms, until_ms, "
        "device_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        store_.new_id(), key, kind, event_type, at, until, store_.device_id());
  }

  void add_session(int i) {
    // Spread over the history, the newest ones within the last two weeks.
    DayNumber day =
        kToday - 1 - static_cast<DayNumber>(i) * shape_.history_days / std::max(shape_.sessions, 1);
    // 18:00 of the session's day.
    EpochMs at = day * kMsPerDay + 18 * kMsPerHour;
    // The daily_action_id is built the same way as the id add_plan gives the health action of that
    // day.
    run("INSERT INTO activity_session (id, session_date, activity, minutes, source, "
        "daily_action_id, created_at, updated_at, device_id) "
        "VALUES (?1, ?2, 'walk', 20, 'plan', ?3, ?4, ?4, ?5)",
        store_.new_id(), format_date(day), format_date(day) + ":health", at, store_.device_id());
  }

  // References to the store and to the kShapes entry; Builder is used only as a temporary inside
  // Fixture's constructor.
  Store& store_;
  const Shape& shape_;
  std::mt19937_64 random_;
  std::vector<std::string> open_ids_;
  std::vector<std::string> done_ids_;
};

// A store in its own temporary directory, and the floor's two statements on its connection.
class Fixture {
 public:
  // Creates a fresh directory from the pattern (mkdtemp replaces the X's in the buffer in place),
  // opens and fills a store there, then prepares the two floor statements on the store's own
  // connection, so both reads meet the same page cache. It aborts on any failure.
  explicit Fixture(const Shape& shape) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestro-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    auto opened = open_store(dir_);
    if (!opened) std::abort();
    store_.emplace(std::move(opened).value());
    Builder(*store_, shape).build();
    // The open, undeleted tasks, the rows get_today cannot avoid reading.
    prepare(&tasks_,
            "SELECT id, title, importance, due_date, estimate_minutes, created_at, "
            "postponed_count FROM task WHERE status = 'open' AND deleted_at IS NULL");
    // The answers since ?1; floor_read binds it to seven days before now on each call.
    prepare(&events_,
            "SELECT rec_key, kind, event_type, at_ms, until_ms FROM recommendation_event "
            "WHERE at_ms >= ?1");
  }
  ~Fixture() {
    // The statements belong to the store's connection, so they are finalized before the store is
    // closed; the directory goes last, and any error from removing it is ignored.
    sqlite3_finalize(tasks_);
    sqlite3_finalize(events_);
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Store& store() { return *store_; }

  // Steps through every row of both reads and touches every column.
  std::int64_t floor_read(EpochMs now) {
    std::int64_t sum = 0;
    while (sqlite3_step(tasks_) == SQLITE_ROW) {
      for (int c : {0, 1, 3}) {
        // The text is fetched first, so that sqlite3_column_bytes reports its UTF-8 length;
        // summing the lengths and the integers makes every value really read. A NULL adds 0.
        sqlite3_column_text(tasks_, c);
        sum += sqlite3_column_bytes(tasks_, c);
      }
      for (int c : {2, 4, 5, 6}) sum += sqlite3_column_int64(tasks_, c);
    }
    // Reset so that the next iteration steps from the first row again.
    sqlite3_reset(tasks_);
    sqlite3_bind_int64(events_, 1, now - 7 * kMsPerDay);
    while (sqlite3_step(events_) == SQLITE_ROW) {
      for (int c : {0, 1, 2}) {
        sqlite3_column_text(events_, c);
        sum += sqlite3_column_bytes(events_, c);
      }
      for (int c : {3, 4}) sum += sqlite3_column_int64(events_, c);
    }
    sqlite3_reset(events_);
    return sum;
  }

 private:
  void prepare(sqlite3_stmt** stmt, const char* sql) {
    if (sqlite3_prepare_v2(store_->db().handle(), sql, -1, stmt, nullptr) != SQLITE_OK) {
      std::abort();
    }
  }

  std::filesystem::path dir_;
  std::optional<Store> store_;
  sqlite3_stmt* tasks_ = nullptr;
  sqlite3_stmt* events_ = nullptr;
};

// Builds each case's fixture on its first use and keeps it in a function-local static map, so a
// store is built once per process and is reused across repetitions; the stores are torn down at
// exit.
Fixture& fixture(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Fixture>> built;
  auto& slot = built[name];
  if (!slot) slot = std::make_unique<Fixture>(kShapes.at(name));
  return *slot;
}

// Takes its argument by value and partially sorts that copy with nth_element. It picks index size
// / 2, so with 4 values it returns the third smallest. An empty list gives 0.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

void BM_GetToday(benchmark::State& state, const std::string& name) {
  Fixture& f = fixture(name);
  const LocalNow clock = bench_clock();
  // The first call of the day builds today's plan; every later refresh finds it.
  if (!get_today(f.store(), clock, std::nullopt)) {
    state.SkipWithError("get_today failed");
    return;
  }
  using Clock = std::chrono::steady_clock;
  std::vector<double> today_ms;
  std::vector<double> floor_ms;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      auto view = get_today(f.store(), clock, std::nullopt);
      benchmark::DoNotOptimize(view);
    }
    auto t1 = Clock::now();
    // The floor read runs right after each get_today call, so both see the same cache state; its
    // time is kept apart.
    benchmark::DoNotOptimize(f.floor_read(clock.now));
    auto t2 = Clock::now();
    // With UseManualTime this is the time the library reports, in seconds, so get_today is timed
    // alone.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    today_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    floor_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  double today = median(today_ms);
  double floor = median(floor_ms);
  state.counters["today_ms"] = today;
  state.counters["floor_ms"] = floor;
  // For example, medians of 3.0 ms and 0.5 ms give 6. A floor median of 0 gives 0 instead of a
  // division by zero.
  state.counters["ratio"] = floor > 0 ? today / floor : 0;
}

// The captured string is the key into kShapes; each case reports its manual time in microseconds.
BENCHMARK_CAPTURE(BM_GetToday, a_new_user, std::string("a_new_user"))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetToday, b_five_years, std::string("b_five_years"))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GetToday, c_10k_open, std::string("c_10k_open"))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestro
