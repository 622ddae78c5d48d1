// The day snapshot of the store: preferences, movement dates, today's wins, open tasks and the
// recent answers, read in one transaction.
#include "core/engine/snapshot_read.h"

#include "core/engine/movement.h"
#include "core/engine/plan_rows.h"
#include "core/store/preferences.h"

namespace kestro {
namespace {

// Windows of the recent-event reads.
constexpr EpochMs kCompletionLookback = 10'800'000;  // 3 hours
constexpr EpochMs kResponseLookback = 604'800'000;   // 7 days
constexpr DayNumber kSessionLookbackDays = 14;

// The newest completed break of any age, when none lies in the last seven days. The table
// has no index on kind, and walking the answers back in time to the last break costs every
// answer ever given for a user who never takes one. Break keys are "break:" + date (the kind
// is always the key's part before its first ":"), so the key index finds the break with the
// newest key date, near the end, and the time index then looks only at what came after it;
// the result is the newest break whatever the dates in the keys say.
StoreResult<std::optional<EpochMs>> read_last_break(Store& store) {
  KESTRO_ASSIGN_OR_RETURN(auto newest_by_key,
                          sql::read_row(store.db(),
                                        "SELECT at_ms FROM recommendation_event "
                                        "WHERE rec_key >= 'break:' AND rec_key < 'break;' "
                                        "AND kind = 'break' AND event_type = 'complete' "
                                        "ORDER BY rec_key DESC LIMIT 1",
                                        sql::first_int));
  if (!newest_by_key) return newest_by_key;
  KESTRO_ASSIGN_OR_RETURN(auto later, sql::read_row(store.db(),
                                                    "SELECT MAX(at_ms) FROM recommendation_event "
                                                    "WHERE at_ms > ?1 AND kind = 'break' "
                                                    "AND event_type = 'complete'",
                                                    sql::first_opt_int, *newest_by_key));
  if (later && *later) return *later;
  return newest_by_key;
}

// The answers of the last seven days, read once: completions of the last three hours go to
// the two completion lists, everything that is not a completion to the recent responses.
// A break completed in these days is the newest of all (the read has no upper bound), which
// spares the search through older answers.
StoreResult<void> read_recent_events(Store& store, RecommendationContext& ctx) {
  const EpochMs completions_since = ctx.now - kCompletionLookback;
  KESTRO_TRY(sql::for_each_row(
      store.db(),
      "SELECT rec_key, kind, event_type, at_ms, until_ms FROM recommendation_event "
      "WHERE at_ms >= ?1",
      [&](const sql::Statement& row) {
        std::string kind = row.get_text(1);
        std::string event_type = row.get_text(2);
        EpochMs at = row.get_int(3);
        if (event_type != "complete") {
          ctx.recent_responses.push_back(RecentResponse{
              row.get_text(0), std::move(kind), std::move(event_type), at, row.get_opt_int(4)});
        } else if (kind == "break") {
          if (!ctx.last_break || at > *ctx.last_break) ctx.last_break = at;
        } else if (at >= completions_since) {
          ctx.recent_completions.push_back(at);
          if (kind == "task") ctx.recent_task_completions.push_back(at);
        }
      },
      ctx.now - kResponseLookback));
  if (!ctx.last_break) {
    KESTRO_ASSIGN_OR_RETURN(ctx.last_break, read_last_break(store));
  }
  return {};
}

}  // namespace

void note_context_changes(const RecommendationContext& ctx, TimeHorizon& horizon) {
  for (const RecentResponse& r : ctx.recent_responses) {
    horizon.window_ends(r.at_ms, kResponseLookback);
  }
  for (EpochMs at : ctx.recent_completions) horizon.window_ends(at, kCompletionLookback);
}

StoreResult<RecommendationContext> load_context(sql::Transaction& /*snapshot*/, Store& store,
                                                const LocalNow& clock,
                                                std::optional<std::int64_t> available,
                                                TaskReading reading) {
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
  // The tasks come after the wins and the answers: a narrowed read lists the main task and
  // the suppressed ones.
  KESTRO_TRY(read_recent_events(store, ctx));
  KESTRO_TRY(load_open_tasks(store, ctx, reading));
  KESTRO_ASSIGN_OR_RETURN(ctx.easy_day_active, easy_day_active(store, clock.today));
  return ctx;
}

StoreResult<RecommendationContext> load_context(Store& store, const LocalNow& clock,
                                                std::optional<std::int64_t> available,
                                                TaskReading reading) {
  // One read transaction: a consistent snapshot, and one WAL read lock instead of one per
  // statement, which is most of the cost on a small store.
  KESTRO_ASSIGN_OR_RETURN(auto snapshot, sql::Transaction::begin(store.db()));
  KESTRO_ASSIGN_OR_RETURN(RecommendationContext ctx,
                          load_context(snapshot, store, clock, available, reading));
  KESTRO_TRY(snapshot.commit());
  return ctx;
}

}  // namespace kestro
