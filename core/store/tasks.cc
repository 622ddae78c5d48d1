// Tasks: rows, their validation and their JSON form.
#include "core/store/tasks.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/store/repeats.h"
#include "core/store/task_rows.h"
#include "core/util/json_reader.h"
#include "core/util/text.h"

namespace kestro {
namespace {

// Inclusive bounds for estimate_minutes, checked by validate_task; 1440 is 24 × 60.
constexpr std::int64_t kMinEstimate = 1;
constexpr std::int64_t kMaxEstimate = 1440;

// Tasks with their live repeat rule, if any.
constexpr const char* kTaskColumns =
    "task.id, task.title, task.importance, task.due_date, task.estimate_minutes, task.status, "
    "task.completed_at, task.created_at, task.postponed_count, r.rule, r.interval_days "
    "FROM task LEFT JOIN task_repeat r ON r.task_id = task.id AND r.deleted_at IS NULL";

// Column indexes follow the order of kTaskColumns: 0 to 8 from task, 9 and 10 from the joined live
// repeat row, which are null when the task has none.
Task read_task(const sql::Statement& stmt) {
  Task task;
  task.id = stmt.get_text(0);
  task.title = stmt.get_text(1);
  task.importance = stmt.get_int(2);
  task.due_date = stmt.get_opt_text(3);
  task.estimate_minutes = stmt.get_opt_int(4);
  task.status = stmt.get_text(5);
  task.completed_at = stmt.get_opt_int(6);
  task.created_at = stmt.get_int(7);
  task.postponed_count = stmt.get_int(8);
  // A rule text this program does not know shows as no repeat rather than failing the list.
  if (auto kind = parse_repeat_kind(stmt.get_opt_text(9).value_or(""))) {
    task.repeat = RepeatRule{*kind, stmt.get_opt_int(10)};
    // Only an every-days rule keeps its interval; for any other kind a stored interval_days is
    // dropped so it never reaches the JSON.
    if (*kind != RepeatKind::kEveryDays) task.repeat->interval.reset();
  }
  return task;
}

StoreResult<std::vector<Task>> read_tasks(Store& store, const std::string& sql) {
  return sql::read_rows(store.db(), sql, read_task);
}

}  // namespace

// Reads indexes 0 to 6 in the order of kOpenTaskColumns as open_tasks selects them; unlike
// read_task, it has no status, completion or repeat columns.
OpenTask read_open_task(const sql::Statement& stmt) {
  OpenTask task;
  task.id = stmt.get_text(0);
  task.title = stmt.get_text(1);
  task.importance = stmt.get_int(2);
  task.due_date = stmt.get_opt_text(3);
  task.estimate_minutes = stmt.get_opt_int(4);
  task.created_at = stmt.get_int(5);
  task.postponed_count = stmt.get_int(6);
  return task;
}

OrderedJson to_json(const Task& task) {
  // Member names and order are a contract with the interface.
  OrderedJson json = OrderedJson::object();
  json["id"] = task.id;
  json["title"] = task.title;
  json["importance"] = task.importance;
  // json_or_null turns an empty optional into null, so every member is present in every task
  // object.
  json["dueDate"] = json_or_null(task.due_date);
  json["estimateMinutes"] = json_or_null(task.estimate_minutes);
  json["status"] = task.status;
  json["completedAtMs"] = json_or_null(task.completed_at);
  json["createdAtMs"] = task.created_at;
  json["postponedCount"] = task.postponed_count;
  json["repeat"] = task.repeat ? to_json(*task.repeat) : OrderedJson(nullptr);
  return json;
}

OrderedJson to_json(const TaskLists& lists) {
  OrderedJson json = OrderedJson::object();
  // Each array is created before its loop, so an empty list still yields [] and not a missing
  // member.
  json["open"] = OrderedJson::array();
  for (const Task& task : lists.open) json["open"].push_back(to_json(task));
  json["done"] = OrderedJson::array();
  for (const Task& task : lists.done) json["done"].push_back(to_json(task));
  return json;
}

// title is required; a missing importance keeps NewTask's default; the nullable members accept
// null; an absent or null repeat means no rule.
Result<NewTask, std::string> decode_new_task(const Json& value) {
  KESTRO_ASSIGN_OR_RETURN(JsonObjectReader object, JsonObjectReader::open(value));
  NewTask task;
  KESTRO_ASSIGN_OR_RETURN(task.title, object.required<std::string>("title"));
  KESTRO_TRY(object.optional("importance", task.importance));
  KESTRO_TRY(object.nullable("dueDate", task.due_date));
  KESTRO_TRY(object.nullable("estimateMinutes", task.estimate_minutes));
  if (const Json* repeat = object.find("repeat"); repeat != nullptr && !repeat->is_null()) {
    auto rule = decode_repeat_rule(*repeat);
    // The rule's own error gets the member name in front, e.g. member "repeat": followed by that
    // message.
    if (!rule) return unexpected("member \"repeat\": " + rule.error());
    task.repeat = *rule;
  }
  return task;
}

// Checks run in order and the first failure is returned; on success the trimmed title is returned,
// which callers store in place of the raw one.
StoreResult<std::string> validate_task(const NewTask& task) {
  Trimmed title = trim_white_space(task.title);
  // Checked after trimming, so a title of only white space counts as empty.
  if (title.text.empty()) return unexpected(StoreError::invalid("title is empty"));
  // Length is measured in the scalars counted by trim_white_space, not in bytes.
  if (title.scalars > kMaxTitleChars) return unexpected(StoreError::invalid("title is too long"));
  if (task.importance < 0 || task.importance > 2) {
    return unexpected(StoreError::invalid("importance out of range"));
  }
  if (task.due_date && !parse_date(*task.due_date)) {
    return unexpected(StoreError::invalid("due date is not a date"));
  }
  // Checked only when an estimate is given; 0 and 1441 are both rejected.
  if (task.estimate_minutes &&
      (*task.estimate_minutes < kMinEstimate || *task.estimate_minutes > kMaxEstimate)) {
    return unexpected(StoreError::invalid("estimate out of range"));
  }
  if (task.repeat) {
    if (auto problem = repeat_rule_problem(*task.repeat)) {
      return unexpected(StoreError::invalid(*problem));
    }
  }
  return std::move(title.text);
}

StoreResult<TaskLists> get_tasks(Store& store) {
  const std::string columns = kTaskColumns;
  TaskLists lists;
  KESTRO_ASSIGN_OR_RETURN(
      lists.open,
      read_tasks(store, "SELECT " + columns +
                            " WHERE task.status = 'open' AND task.deleted_at IS NULL "
                            "ORDER BY task.due_date IS NULL, task.due_date, task.importance DESC, "
                            "task.created_at"));
  KESTRO_ASSIGN_OR_RETURN(
      lists.done, read_tasks(store, "SELECT " + columns +
                                        " WHERE task.status = 'done' AND task.deleted_at IS NULL "
                                        "ORDER BY task.completed_at DESC LIMIT 20"));
  return lists;
}

// Includes done and tombstoned tasks.
StoreResult<std::vector<std::string>> all_task_ids(Store& store) {
  return sql::read_rows(store.db(), "SELECT id FROM task", sql::first_text);
}

StoreResult<std::optional<NewTask>> task_fields(Store& store, const std::string& id) {
  const std::string columns = kTaskColumns;
  KESTRO_ASSIGN_OR_RETURN(
      auto task,
      sql::read_row(store.db(),
                    "SELECT " + columns + " WHERE task.id = ?1 AND task.deleted_at IS NULL",
                    read_task, id));
  if (!task) return std::optional<NewTask>();
  return std::optional<NewTask>(NewTask{std::move(task->title), task->importance,
                                        std::move(task->due_date), task->estimate_minutes,
                                        std::move(task->repeat)});
}

StoreResult<std::optional<TaskState>> task_state(Store& store, const std::string& id) {
  return sql::read_row(
      store.db(),
      "SELECT title, status = 'done', deleted_at IS NOT NULL FROM task "
      "WHERE id = ?1",
      [](const sql::Statement& row) {
        return TaskState{row.get_text(0), row.get_int(1) != 0, row.get_int(2) != 0};
      },
      id);
}

StoreResult<void> update_task(Store& store, const LocalNow& clock, const std::string& id,
                              const NewTask& task) {
  // Opens its own write transaction for callers outside one; the overload below runs inside the
  // caller's.
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return update_task(tx, store, clock, id, task); });
}

StoreResult<void> update_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                              const std::string& id, const NewTask& task) {
  // Validation comes first, so input that fails it writes nothing.
  KESTRO_ASSIGN_OR_RETURN(std::string title, validate_task(task));
  // Read before the update overwrites it. The outer optional is empty when no row matched and the
  // inner one when due_date is null; value_or flattens both to a plain optional.
  KESTRO_ASSIGN_OR_RETURN(auto previous_due,
                          sql::read_row(
                              tx.db(), "SELECT due_date FROM task WHERE id = ?1",
                              [](const sql::Statement& row) { return row.get_opt_text(0); }, id));
  KESTRO_ASSIGN_OR_RETURN(
      bool updated, update_task_row(tx, id,
                                    TaskFields{std::move(title), task.importance, task.due_date,
                                               task.estimate_minutes},
                                    clock.now));
  // update_task_row also matches nothing for a tombstoned task, so that case reports NotFound too,
  // and the repeat is left unchanged.
  if (!updated) return unexpected(StoreError::not_found());
  // The repeat is set after the row, given both the new and the previous due date.
  return set_task_repeat(tx, store, clock, id, task.repeat, task.due_date,
                         previous_due.value_or(std::nullopt));
}

StoreResult<std::vector<OpenTask>> open_tasks(Store& store) {
  // No ORDER BY: rows come back in whatever order SQLite returns them.
  return sql::read_rows(store.db(),
                        std::string("SELECT ") + kOpenTaskColumns +
                            " FROM task WHERE status = 'open' AND deleted_at IS NULL",
                        read_open_task);
}

}  // namespace kestro
