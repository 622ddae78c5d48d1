// The Today view's horizon against the view itself. Random days (tasks of every shape, wins,
// answers and completions around the day, quiet hours that wrap, are empty or do not wrap)
// are walked minute by minute the way the background worker walks them: rebuild when the
// horizon no longer holds, else expect exactly what the last build gave. Each minute's
// context is loaded as the store load would load it at that minute, so the windows of the
// load are checked as well as the rules'.
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/engine/easy_day.h"
#include "core/engine/today.h"

namespace kestro {
namespace {

// Monday 2025-03-10.
constexpr DayNumber kDay = 20157;
constexpr EpochMs kMidnight = kDay * kMsPerDay;
constexpr EpochMs kCompletionLookback = 3 * kMsPerHour;
constexpr EpochMs kResponseLookback = 7 * kMsPerDay;

// One stored answer, as the recommendation_event table holds it.
struct Event {
  std::string key;
  std::string event_type;
  EpochMs at = 0;
  std::optional<EpochMs> until;
};

// What the store holds for the day; fixed while the day is walked.
struct Stored {
  RecommendationContext base;  // everything but the clock and the answers
  std::vector<Event> events;
  // Where in each minute the clock is read. Stored instants lie at the same point of their
  // minute, so that thresholds fall exactly on readings, where an off-by-one shows.
  EpochMs into_minute = 0;
};

// The context as loaded at `now`: only the answers within the load's windows.
RecommendationContext load_at(const Stored& stored, EpochMs now) {
  RecommendationContext ctx = stored.base;
  ctx.now = now;
  ctx.minute_of_day = static_cast<int>((now - kMidnight) / kMsPerMinute);
  for (const Event& e : stored.events) {
    const std::string kind = e.key.substr(0, e.key.find(':'));
    if (e.event_type == "complete" && kind == "break") {
      if (!ctx.last_break || e.at > *ctx.last_break) ctx.last_break = e.at;
      continue;
    }
    if (e.at < now - kResponseLookback) continue;
    if (e.event_type != "complete") {
      ctx.recent_responses.push_back({e.key, kind, e.event_type, e.at, e.until});
    } else if (e.at >= now - kCompletionLookback) {
      ctx.recent_completions.push_back(e.at);
      if (kind == "task") ctx.recent_task_completions.push_back(e.at);
    }
  }
  return ctx;
}

// Every part of the view that depends on the clock.
struct TimedParts {
  std::string_view greeting;
  std::string_view time_of_day;
  NextAction next;
  std::optional<EasyOffer> offer;
  bool available = false;

  bool operator==(const TimedParts&) const = default;
};

TimedParts timed_parts(const RecommendationContext& ctx) {
  return {greeting_key(ctx.minute_of_day, ctx.quiet_start, ctx.quiet_end),
          time_of_day(ctx.minute_of_day), next_action(ctx), easy_offer(ctx),
          easy_plan_available(ctx)};
}

std::ostream& operator<<(std::ostream& out, const TimedParts& parts) {
  return out << parts.greeting << " " << parts.time_of_day << " " << to_json(parts.next).dump()
             << " " << (parts.offer ? to_json(*parts.offer).dump() : "no offer") << " "
             << parts.available;
}

template <typename T>
const T& pick(std::mt19937& rng, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// A day with a bit of everything whose meaning moves with the clock, most of it close to
// the day so that windows open and close while it is walked.
Stored random_day(std::mt19937& rng) {
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  Stored s;
  s.into_minute = pick(rng, std::vector<EpochMs>{0, 1, 17'000, 59'999});
  auto minute_in = [&](EpochMs from, EpochMs to) {
    return from + s.into_minute +
           std::uniform_int_distribution<EpochMs>(0, (to - from) / kMsPerMinute)(rng) *
               kMsPerMinute;
  };
  RecommendationContext& ctx = s.base;
  ctx.today = format_date(kDay);
  const std::pair<std::int64_t, std::int64_t> quiet = pick(
      rng,
      std::vector<std::pair<std::int64_t, std::int64_t>>{
          {1320, 420}, {600, 600}, {1000, 1000}, {60, 300}, {0, 1439}, {1439, 0}, {900, 1000}});
  ctx.quiet_start = quiet.first;
  ctx.quiet_end = quiet.second;
  if (chance(0.2))
    ctx.disabled_kinds = {pick(rng, std::vector<std::string>{"move", "break", "good", "health"})};
  ctx.weekly_goal = 3;
  if (chance(0.5)) ctx.session_dates = {format_date(kDay - 1)};
  ctx.easy_day_active = chance(0.2);

  const int task_count = std::uniform_int_distribution<int>(0, 6)(rng);
  const std::vector<std::optional<std::int64_t>> estimates = {std::nullopt, 5,  10, 15,  16, 29,
                                                              30,           45, 90, 240, 600};
  for (int i = 0; i < task_count; ++i) {
    OpenTask task;
    task.id = "t" + std::to_string(i);
    task.title = "Task " + std::to_string(i);
    task.importance = std::uniform_int_distribution<int>(0, 2)(rng);
    if (chance(0.6)) {
      task.due_date = chance(0.05)
                          ? "someday"
                          : format_date(kDay + std::uniform_int_distribution<int>(-2, 8)(rng));
    }
    task.estimate_minutes = pick(rng, estimates);
    task.postponed_count = std::uniform_int_distribution<int>(0, 4)(rng);
    // Ages that reach seven or thirty days during the day, or lie anywhere else.
    const EpochMs age_step =
        pick(rng, std::vector<EpochMs>{7 * kMsPerDay, 30 * kMsPerDay, 2 * kMsPerDay});
    task.created_at = minute_in(kMidnight - age_step, kMidnight + kMsPerDay - age_step);
    ctx.tasks.push_back(std::move(task));
  }

  const std::string id = task_count > 0 && chance(0.7) ? "t0" : "";
  ctx.wins.push_back({"task", chance(0.7) ? "open" : "done", id.empty() ? "empty" : "task",
                      id.empty() ? std::nullopt : std::optional<std::string>(id), std::nullopt,
                      std::nullopt});
  if (chance(0.6)) {
    ctx.wins.push_back({"health", chance(0.8) ? "open" : "done", "move", std::nullopt,
                        std::optional<std::string>("walk"), pick(rng, estimates)});
  } else {
    ctx.wins.push_back({"health", "open", "health", std::nullopt,
                        std::optional<std::string>("water"), std::nullopt});
  }
  ctx.wins.push_back({"good", chance(0.7) ? "open" : "done", "good", std::nullopt,
                      std::optional<std::string>("call"), std::nullopt});

  std::vector<std::string> keys = {"move:" + ctx.today,   "break:" + ctx.today, "good:" + ctx.today,
                                   "health:" + ctx.today, "easy:" + ctx.today,  "plan:add"};
  for (const OpenTask& task : ctx.tasks) keys.push_back("task:" + task.id);
  const int event_count = std::uniform_int_distribution<int>(0, 14)(rng);
  for (int i = 0; i < event_count; ++i) {
    Event e;
    e.key = pick(rng, keys);
    e.event_type = pick(
        rng, std::vector<std::string>{"complete", "complete", "dismiss", "postpone", "replace"});
    if (e.event_type == "complete" && chance(0.5)) {
      e.key =
          pick(rng, std::vector<std::string>{"task:t9", "break:" + ctx.today, "good:" + ctx.today});
    }
    // Mostly in the day and the hours before it; some a week back, leaving the window.
    e.at = chance(0.2) ? minute_in(kMidnight - kResponseLookback, kMidnight - 6 * kMsPerDay)
                       : minute_in(kMidnight - 4 * kMsPerHour, kMidnight + 20 * kMsPerHour);
    if (e.event_type != "complete" && chance(0.7)) {
      e.until = minute_in(e.at, kMidnight + kMsPerDay + kMsPerHour);
    }
    s.events.push_back(std::move(e));
  }
  // Now and then a busy stretch: enough completions close together for the after-work
  // movement and the break.
  if (chance(0.5)) {
    const EpochMs from = minute_in(kMidnight, kMidnight + 20 * kMsPerHour);
    const int count = std::uniform_int_distribution<int>(2, 4)(rng);
    for (int i = 0; i < count; ++i) {
      s.events.push_back({"task:t" + std::to_string(7 + i), "complete",
                          minute_in(from, from + 80 * kMsPerMinute), std::nullopt});
    }
  }
  return s;
}

TEST(TodayHorizonTest, TheViewStaysAsBuiltWhileItsHorizonHolds) {
  std::mt19937 rng(20251310);
  int rebuilds = 0;
  int changes = 0;
  constexpr int kDays = 40;
  for (int d = 0; d < kDays; ++d) {
    const Stored stored = random_day(rng);
    std::optional<TimeHorizon> horizon;
    TimedParts built;
    TimedParts previous;
    for (int minute = 0; minute < kMinutesPerDay; ++minute) {
      const EpochMs now = kMidnight + minute * kMsPerMinute + stored.into_minute;
      const RecommendationContext ctx = load_at(stored, now);
      const LocalNow reading{ctx.today, "UTC", now, minute, kMidnight + kMsPerDay};
      const TimedParts parts = timed_parts(ctx);
      if (!horizon || !horizon->holds(reading)) {
        horizon.emplace(reading);
        note_today_changes(ctx, *horizon);
        built = parts;
        ++rebuilds;
      } else {
        ASSERT_EQ(parts, built) << "day " << d << ", minute " << minute;
      }
      if (parts != previous) ++changes;
      previous = parts;
    }
  }
  // The days are not still lifes, and the horizon spares most of the minutes.
  EXPECT_GT(changes, 4 * kDays);
  EXPECT_LT(rebuilds, kDays * kMinutesPerDay / 10);
}

}  // namespace
}  // namespace kestro
