// The win operations. Each runs in one write transaction that first makes sure today's plan
// exists: the win, its task or session, its completion event and the plan's completion stand
// or fall together. A task win hands its task to the task operations, which keep the win in
// step themselves.
#include "core/engine/plan.h"

#include <set>

#include "core/engine/content.h"
#include "core/engine/movement.h"
#include "core/engine/recommendation_events.h"
#include "core/engine/task_actions.h"
#include "core/engine/vocabulary.h"

namespace kestro {
namespace {

// Completing a health, movement or good win: the win, its session, its event and the plan's
// completion, all in one transaction.
StoreResult<void> complete_plain_win(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                     const Win& win) {
  // The row id is the date and slot joined, so this addresses today's row for this win directly.
  const std::string id = win_id(clock.today, win.slot);
  KESTRO_TRY(sql::run(tx.db(),
                      "UPDATE daily_action SET state = 'done', completed_at = ?2, "
                      "updated_at = ?2, version = version + 1 WHERE id = ?1",
                      id, clock.now));
  // Only a movement win records a session; health and good wins change only their row and the
  // event below.
  if (win.action_type == "move") KESTRO_TRY(record_session(tx, store, clock, id, win));
  // The event key is the action type dated today, which is the same key that reopen_plain_win
  // withdraws the newest completion from.
  KESTRO_TRY(insert_recommendation_event(store, dated_key(win.action_type, clock.today),
                                         win.action_type, "complete", clock.now, std::nullopt));
  // Completion is recomputed last, after the win row is marked done, so the day's progress counts
  // this win.
  return update_plan_completion(tx, clock.today, clock.now);
}

// Undoes each write of complete_plain_win, clears the key's active dismissals, then recomputes the
// plan's completion.
StoreResult<void> reopen_plain_win(sql::Transaction& tx, const LocalNow& clock, const Win& win) {
  const std::string id = win_id(clock.today, win.slot);
  const std::string key = dated_key(win.action_type, clock.today);
  KESTRO_TRY(sql::run(tx.db(),
                      "UPDATE daily_action SET state = 'open', completed_at = NULL, "
                      "updated_at = ?2, version = version + 1 WHERE id = ?1",
                      id, clock.now));
  // Runs for every plain win, not only movement ones, so it does not depend on which kind recorded
  // a session.
  KESTRO_TRY(remove_sessions_of_win(tx, id, clock.now));
  KESTRO_TRY(withdraw_newest_completion(tx, key));
  // A win the user brings back should be suggested again at once, not after midnight.
  KESTRO_TRY(withdraw_active_dismissals(tx, key, clock.now));
  return update_plan_completion(tx, clock.today, clock.now);
}

}  // namespace

// Opens the write transaction and hands it to the overload below, so both paths share one body.
StoreResult<void> complete_win(Store& store, const LocalNow& clock, const std::string& slot) {
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return complete_win(tx, store, clock, slot); });
}

// Overload for callers that already hold a write transaction; everything below joins that
// transaction.
StoreResult<void> complete_win(sql::Transaction& tx, Store& store, const LocalNow& clock,
                               const std::string& slot) {
  // Makes sure today's plan exists first, so find_win can see today's rows even on a day with no
  // plan yet.
  KESTRO_TRY(ensure_plan(tx, store, clock));
  KESTRO_ASSIGN_OR_RETURN(Win win, find_win(store, clock.today, slot));
  // A done win returns before any write, so completing twice adds no second session or completion
  // event.
  if (win.state == "done") return {};
  // A task win goes to complete_task, which marks the win done itself.
  if (win.action_type == "task") {
    if (!win.task_id) return unexpected(StoreError::not_found());
    return complete_task(tx, store, clock, *win.task_id);
  }
  if (win.action_type == "empty") {
    return unexpected(StoreError::invalid("this win has nothing to complete"));
  }
  return complete_plain_win(tx, store, clock, win);
}

// Has no early return for an open win, so reopening an open win still rewrites its row and
// withdraws events.
StoreResult<void> reopen_win(Store& store, const LocalNow& clock, const std::string& slot) {
  return sql::in_write_transaction(store.db(), [&](sql::Transaction& tx) -> StoreResult<void> {
    KESTRO_TRY(ensure_plan(tx, store, clock));
    KESTRO_ASSIGN_OR_RETURN(Win win, find_win(store, clock.today, slot));
    if (win.action_type == "task") {
      if (!win.task_id) return unexpected(StoreError::not_found());
      return reopen_task(tx, store, clock, *win.task_id);
    }
    return reopen_plain_win(tx, clock, win);
  });
}

StoreResult<void> replace_win(Store& store, const LocalNow& clock, const std::string& slot) {
  return sql::in_write_transaction(store.db(), [&](sql::Transaction& tx) -> StoreResult<void> {
    KESTRO_TRY(ensure_plan(tx, store, clock));
    KESTRO_ASSIGN_OR_RETURN(Win win, find_win(store, clock.today, slot));
    // Points into the bundled catalogue list that matches the win's kind; the list is only read.
    const std::vector<std::string>* ids = nullptr;
    if (win.action_type == "health") {
      ids = &bundled_content().health;
    } else if (win.action_type == "good") {
      ids = &bundled_content().good;
    } else {
      return unexpected(StoreError::invalid("this win cannot be replaced"));
    }
    if (!win.action_key) return unexpected(StoreError::not_found());
    // Fails with Invalid when clock.today does not parse, before any row is read.
    KESTRO_ASSIGN_OR_RETURN(DayNumber today, today_number(clock));
    // Collects the keys used from kRecentWindowDays days before today up to yesterday; today is
    // excluded, and the current key is passed to next_replacement on its own.
    KESTRO_ASSIGN_OR_RETURN(
        auto used,
        sql::read_rows(store.db(),
                       "SELECT DISTINCT action_key FROM daily_action WHERE "
                       "plan_date >= ?1 AND plan_date < ?2 AND action_key IS NOT NULL",
                       sql::first_text, format_date(today - kRecentWindowDays), clock.today));
    const std::set<std::string> recent(used.begin(), used.end());
    auto next = next_replacement(*ids, *win.action_key, recent);
    // NotFound when next_replacement offers nothing, and the win is left unchanged.
    if (!next) return unexpected(StoreError::not_found());
    KESTRO_ASSIGN_OR_RETURN(
        auto update, tx.db().prepare("UPDATE daily_action SET action_key = ?2, state = 'open', "
                                     "completed_at = NULL, updated_at = ?3, version = version + 1 "
                                     "WHERE id = ?1"));
    // Sets the new key and reopens the win, even one that was already done.
    return update.bind(1, win_id(clock.today, slot)).bind(2, *next).bind(3, clock.now).run();
  });
}

}  // namespace kestro
