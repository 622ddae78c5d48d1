/*
 * Two reads on the store's connection. all_task_ids steps a plain SELECT over every task row.
 * task_fields joins one task with its undeleted repeat rule into a NewTask. Any error from prepare
 * or step returns at once through KESTRO_ASSIGN_OR_RETURN.
 */
#include "cli/data_access.h"

#include "core/store/sqlite.h"

namespace kestro::cli {

StoreResult<std::vector<std::string>> all_task_ids(Store& store) {
  KESTRO_ASSIGN_OR_RETURN(auto stmt, store.db().prepare("SELECT id FROM task"));
  std::vector<std::string> ids;
  while (true) {
    KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
    if (!row) break;
    ids.push_back(stmt.get_text(0));
  }
  return ids;
}

StoreResult<std::optional<NewTask>> task_fields(Store& store, const std::string& id) {
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt, store.db().prepare("SELECT t.title, t.importance, t.due_date, t.estimate_minutes, "
                                    "r.rule, r.interval_days FROM task t LEFT JOIN task_repeat r "
                                    "ON r.task_id = t.id AND r.deleted_at IS NULL "
                                    "WHERE t.id = ?1 AND t.deleted_at IS NULL"));
  stmt.bind(1, id);
  KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
  // A missing or deleted task gives an empty optional, not an error.
  if (!row) return std::optional<NewTask>();
  NewTask task;
  task.title = stmt.get_text(0);
  task.importance = stmt.get_int(1);
  task.due_date = stmt.get_opt_text(2);
  task.estimate_minutes = stmt.get_opt_int(3);
  // With no repeat row the rule reads as the empty string. The repeat is set only when
  // parse_repeat_kind accepts the text, and interval_days is kept only for kEveryDays.
  if (auto kind = parse_repeat_kind(stmt.get_opt_text(4).value_or(""))) {
    task.repeat =
        RepeatRule{*kind, *kind == RepeatKind::kEveryDays ? stmt.get_opt_int(5) : std::nullopt};
  }
  return std::optional<NewTask>(std::move(task));
}

}  // namespace kestro::cli
