// Tasks: the user's own to-do items, their rows, their validation and their JSON form. Every
// write to a task row goes through task_rows.h; the operations that also keep today's plan in
// step live in the engine (task_actions.h).
// Operations run under the caller's store lock; records returned are plain values owned by
// the caller. The JSON member names and order of Task and TaskLists are a contract with the
// interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/clock/clock.h"
#include "core/store/repeat_rule.h"
#include "core/store/sqlite.h"
#include "core/store/store.h"
#include "core/util/json.h"

namespace kestro {

// The most characters (Unicode scalar values, after trimming) a title may have. The page learns
// it from the application settings rather than keeping a copy.
inline constexpr std::size_t kMaxTitleChars = 500;

// One row of `task` as the interface sees it.
struct Task {
  std::string id;
  std::string title;
  std::int64_t importance = 1;  // 0 low, 1 normal, 2 high
  std::optional<std::string> due_date;
  std::optional<std::int64_t> estimate_minutes;
  std::string status;  // "open" or "done"
  std::optional<EpochMs> completed_at;
  EpochMs created_at = 0;
  std::int64_t postponed_count = 0;
  std::optional<RepeatRule> repeat = std::nullopt;  // none: does not repeat
};

struct TaskLists {
  std::vector<Task> open;
  std::vector<Task> done;  // the 20 completed most recently, newest first
};

// What the interface sends to create or edit a task.
struct NewTask {
  std::string title;
  std::int64_t importance = 1;
  std::optional<std::string> due_date;
  std::optional<std::int64_t> estimate_minutes;
  std::optional<RepeatRule> repeat = std::nullopt;  // none: never
};

// The engine's view of an open task.
struct OpenTask {
  std::string id;
  std::string title;
  std::int64_t importance = 1;
  std::optional<std::string> due_date;
  std::optional<std::int64_t> estimate_minutes;
  EpochMs created_at = 0;
  std::int64_t postponed_count = 0;
};

OrderedJson to_json(const Task& task);
OrderedJson to_json(const TaskLists& lists);

// Decodes a NewTask object: absent members take their defaults, unknown members are ignored;
// a missing title, a member given twice, or a wrong type (a fractional number, null or a
// string where an integer belongs) is an error describing the member.
Result<NewTask, std::string> decode_new_task(const Json& value);

// The trimmed title, or Invalid with the first failing reason ("title is empty", "title is
// too long", "importance out of range", "due date is not a date", "estimate out of range",
// "repeat interval out of range").
StoreResult<std::string> validate_task(const NewTask& task);

StoreResult<TaskLists> get_tasks(Store& store);
// The id of every task, deleted ones included, in no particular order.
StoreResult<std::vector<std::string>> all_task_ids(Store& store);
// The editable fields of a task that is not deleted (open or done); none, not an error, when
// there is no such task.
StoreResult<std::optional<NewTask>> task_fields(Store& store, const std::string& id);
// Where a task stands, deleted ones included: what the terminal needs to word an answer.
struct TaskState {
  std::string title;
  bool done = false;
  bool deleted = false;
};
// None, not an error, when no task has the id.
StoreResult<std::optional<TaskState>> task_state(Store& store, const std::string& id);
// Replaces all five fields (the repeat too) of an open or done task in one write
// transaction; NotFound for a missing or deleted task.
StoreResult<void> update_task(Store& store, const LocalNow& clock, const std::string& id,
                              const NewTask& task);
// The same inside the caller's write transaction.
StoreResult<void> update_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                              const std::string& id, const NewTask& task);

// The columns that read_open_task reads, in its order, for a SELECT from the task table.
inline constexpr const char* kOpenTaskColumns =
    "id, title, importance, due_date, estimate_minutes, created_at, postponed_count";
// The OpenTask of a row selected with kOpenTaskColumns.
OpenTask read_open_task(const sql::Statement& row);

// Every open, not deleted task, in no particular order.
StoreResult<std::vector<OpenTask>> open_tasks(Store& store);

}  // namespace kestro
