/*
 * Builds the planner's string ids and keys by plain concatenation, and measures a task's due date
 * as a day difference from today.
 */
#include "core/engine/vocabulary.h"

namespace kestro {

std::string win_id(std::string_view date, std::string_view slot) {
  std::string id(date);
  id += ':';
  id += slot;
  return id;
}

std::string task_key(std::string_view task_id) {
  std::string key(kTaskKeyPrefix);
  key += task_id;
  return key;
}

std::string dated_key(std::string_view kind, std::string_view date) {
  std::string key(kind);
  key += ':';
  key += date;
  return key;
}

std::optional<std::int64_t> due_in_days(const OpenTask& task, DayNumber today) {
  if (!task.due_date) return std::nullopt;
  auto due = parse_date(*task.due_date);
  if (!due) return std::nullopt;
  // For example, a due date that parses to today's day number plus 2 gives 2; an overdue one gives
  // a negative count.
  return *due - today;
}

}  // namespace kestro
