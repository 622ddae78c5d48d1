/*
 * Writes and withdraws rows of recommendation_event. The insert stamps each row with a fresh id
 * from the store and with this device's id. The two deletes take the caller's transaction and
 * either undo a single completion or lift dismissals that are still active.
 */
#include "core/engine/recommendation_events.h"

namespace kestro {

StoreResult<void> insert_recommendation_event(Store& store, std::string_view rec_key,
                                              std::string_view kind, std::string_view event_type,
                                              EpochMs at, std::optional<EpochMs> until) {
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt,
      store.db().prepare("INSERT INTO recommendation_event (id, rec_key, kind, event_type, "
                         "at_ms, until_ms, device_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
  return stmt.bind(1, store.new_id())
      .bind(2, rec_key)
      .bind(3, kind)
      .bind(4, event_type)
      .bind(5, at)
      .bind(6, until)
      .bind(7, store.device_id())
      .run();
}

StoreResult<void> withdraw_newest_completion(sql::Transaction& tx, std::string_view rec_key) {
  // The subquery yields at most one id, so only one row is deleted even when two completions share
  // at_ms. With no completion, it yields NULL, which matches no id and deletes nothing.
  return sql::run(tx.db(),
                  "DELETE FROM recommendation_event WHERE id = ("
                  "SELECT id FROM recommendation_event WHERE rec_key = ?1 AND "
                  "event_type = 'complete' ORDER BY at_ms DESC LIMIT 1)",
                  rec_key);
}

StoreResult<void> withdraw_active_dismissals(sql::Transaction& tx, std::string_view rec_key,
                                             EpochMs now) {
  // The test is strict, so a dismissal whose until_ms equals now has already lapsed and is kept as
  // history. Rows with NULL until_ms never match.
  return sql::run(tx.db(),
                  "DELETE FROM recommendation_event WHERE rec_key = ?1 AND "
                  "event_type = 'dismiss' AND until_ms > ?2",
                  rec_key, now);
}

}  // namespace kestro
