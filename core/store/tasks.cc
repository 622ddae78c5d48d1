// Tasks and the way each task operation keeps today's task win in step.
//
// Every operation that writes more than one row runs in one write transaction together with
// today's plan, the task win, the completion events and the plan's completion, so those rows
// change together or not at all: a failure reported to the caller means nothing was written,
// and a retry cannot add a task twice.
#include "core/store/tasks.h"

#include <cstddef>
#include <set>
#include <string_view>
#include <vector>

#include "core/engine/plan.h"
#include "core/engine/respond.h"

namespace kestro {
namespace {

constexpr std::size_t kMaxTitleChars = 500;
constexpr std::int64_t kMinEstimate = 1;
constexpr std::int64_t kMaxEstimate = 1440;

// One decoded UTF-8 sequence. Bytes that do not form a valid sequence are taken one at a
// time as a stand-in scalar (as U+FFFD would be), so a malformed title is still measured and
// trimmed sensibly instead of rejected.
struct Scalar {
  char32_t code;
  std::size_t length;
};

Scalar decode_utf8(std::string_view text, std::size_t at) {
  constexpr Scalar kInvalid{0xFFFD, 1};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t code;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return kInvalid;
  }
  if (at + length > text.size()) return kInvalid;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return kInvalid;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not scalar values.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalid;
  return {code, length};
}

// The Unicode White_Space property (PropList.txt), not just ASCII blanks: titles pasted from
// other programs often carry no-break or ideographic spaces.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The text without leading and trailing white space, and its length in scalar values.
struct Trimmed {
  std::string text;
  std::size_t scalars = 0;
};

Trimmed trim_title(std::string_view title) {
  struct Piece {
    std::size_t offset;
    std::size_t length;
    bool blank;
  };
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < title.size();) {
    Scalar s = decode_utf8(title, at);
    pieces.push_back({at, s.length, is_white_space(s.code)});
    at += s.length;
  }
  std::size_t first = 0;
  while (first < pieces.size() && pieces[first].blank) ++first;
  if (first == pieces.size()) return {};
  std::size_t last = pieces.size() - 1;
  while (pieces[last].blank) --last;
  std::size_t begin = pieces[first].offset;
  std::size_t end = pieces[last].offset + pieces[last].length;
  return {std::string(title.substr(begin, end - begin)), last - first + 1};
}

constexpr const char* kTaskColumns =
    "id, title, importance, due_date, estimate_minutes, status, completed_at, created_at, "
    "postponed_count";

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
  return task;
}

StoreResult<std::vector<Task>> read_tasks(Store& store, const std::string& sql) {
  KESTRO_ASSIGN_OR_RETURN(auto stmt, store.db().prepare(sql));
  std::vector<Task> tasks;
  while (true) {
    KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
    if (!row) break;
    tasks.push_back(read_task(stmt));
  }
  return tasks;
}

std::string member_error(const char* member, const char* expected) {
  return std::string("member \"") + member + "\" must be " + expected;
}

// Completing an open task: the task, its completion event, today's task win and the plan's
// completion. False when no open task with this id exists (nothing written).
StoreResult<bool> complete_open_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                     const std::string& id) {
  {
    KESTRO_ASSIGN_OR_RETURN(
        auto update,
        tx.db().prepare("UPDATE task SET status = 'done', completed_at = ?2, updated_at = ?2, "
                        "version = version + 1 "
                        "WHERE id = ?1 AND status = 'open' AND deleted_at IS NULL"));
    KESTRO_TRY(update.bind(1, id).bind(2, clock.now).run());
  }
  if (tx.db().changes() == 0) return false;
  KESTRO_TRY(insert_recommendation_event(store, "task:" + id, "task", "complete", clock.now,
                                         std::nullopt));
  {
    KESTRO_ASSIGN_OR_RETURN(
        auto win, tx.db().prepare("UPDATE daily_action SET state = 'done', completed_at = ?3, "
                                  "updated_at = ?3, version = version + 1 "
                                  "WHERE plan_date = ?1 AND slot = 'task' AND task_id = ?2 "
                                  "AND state <> 'done'"));
    KESTRO_TRY(win.bind(1, clock.today).bind(2, id).bind(3, clock.now).run());
  }
  KESTRO_TRY(update_plan_completion(tx, clock.today, clock.now));
  return true;
}

StoreResult<bool> live_task_exists(Store& store, const std::string& id) {
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt,
      store.db().prepare("SELECT EXISTS(SELECT 1 FROM task WHERE id = ?1 AND deleted_at IS NULL)"));
  stmt.bind(1, id);
  KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
  return row && stmt.get_int(0) != 0;
}

}  // namespace

OrderedJson to_json(const Task& task) {
  // Member names and order are a contract with the interface.
  OrderedJson json = OrderedJson::object();
  json["id"] = task.id;
  json["title"] = task.title;
  json["importance"] = task.importance;
  json["dueDate"] = json_or_null(task.due_date);
  json["estimateMinutes"] = json_or_null(task.estimate_minutes);
  json["status"] = task.status;
  json["completedAtMs"] = json_or_null(task.completed_at);
  json["createdAtMs"] = task.created_at;
  json["postponedCount"] = task.postponed_count;
  return json;
}

OrderedJson to_json(const TaskLists& lists) {
  OrderedJson json = OrderedJson::object();
  json["open"] = OrderedJson::array();
  for (const Task& task : lists.open) json["open"].push_back(to_json(task));
  json["done"] = OrderedJson::array();
  for (const Task& task : lists.done) json["done"].push_back(to_json(task));
  return json;
}

Result<NewTask, std::string> decode_new_task(const Json& value) {
  if (!value.is_object()) return unexpected(std::string("task must be an object"));
  NewTask task;

  auto title = value.find("title");
  if (title == value.end()) return unexpected(std::string("member \"title\" is missing"));
  if (!title->is_string()) return unexpected(member_error("title", "a string"));
  task.title = title->get<std::string>();

  if (auto importance = value.find("importance"); importance != value.end()) {
    auto number = json_to_int(*importance);
    if (!number) return unexpected(member_error("importance", "an integer"));
    task.importance = *number;
  }
  if (auto due = value.find("dueDate"); due != value.end() && !due->is_null()) {
    if (!due->is_string()) return unexpected(member_error("dueDate", "a string or null"));
    task.due_date = due->get<std::string>();
  }
  if (auto estimate = value.find("estimateMinutes");
      estimate != value.end() && !estimate->is_null()) {
    auto number = json_to_int(*estimate);
    if (!number) return unexpected(member_error("estimateMinutes", "an integer or null"));
    task.estimate_minutes = *number;
  }
  return task;
}

StoreResult<std::string> validate_task(const NewTask& task) {
  Trimmed title = trim_title(task.title);
  if (title.text.empty()) return unexpected(StoreError::invalid("title is empty"));
  if (title.scalars > kMaxTitleChars) return unexpected(StoreError::invalid("title is too long"));
  if (task.importance < 0 || task.importance > 2) {
    return unexpected(StoreError::invalid("importance out of range"));
  }
  if (task.due_date && !parse_date(*task.due_date)) {
    return unexpected(StoreError::invalid("due date is not a date"));
  }
  if (task.estimate_minutes &&
      (*task.estimate_minutes < kMinEstimate || *task.estimate_minutes > kMaxEstimate)) {
    return unexpected(StoreError::invalid("estimate out of range"));
  }
  return std::move(title.text);
}

StoreResult<TaskLists> get_tasks(Store& store) {
  const std::string columns = kTaskColumns;
  TaskLists lists;
  KESTRO_ASSIGN_OR_RETURN(
      lists.open, read_tasks(store, "SELECT " + columns +
                                        " FROM task WHERE status = 'open' AND deleted_at IS NULL "
                                        "ORDER BY due_date IS NULL, due_date, importance DESC, "
                                        "created_at"));
  KESTRO_ASSIGN_OR_RETURN(
      lists.done, read_tasks(store, "SELECT " + columns +
                                        " FROM task WHERE status = 'done' AND deleted_at IS NULL "
                                        "ORDER BY completed_at DESC LIMIT 20"));
  return lists;
}

StoreResult<std::string> add_task(Store& store, const LocalNow& clock, const NewTask& task) {
  KESTRO_ASSIGN_OR_RETURN(std::string title, validate_task(task));
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) -> StoreResult<std::string> {
        std::string id = store.new_id();
        {
          KESTRO_ASSIGN_OR_RETURN(
              auto insert, tx.db().prepare("INSERT INTO task (id, title, importance, due_date, "
                                           "estimate_minutes, created_at, updated_at, device_id) "
                                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7)"));
          KESTRO_TRY(insert.bind(1, id)
                         .bind(2, title)
                         .bind(3, task.importance)
                         .bind(4, task.due_date)
                         .bind(5, task.estimate_minutes)
                         .bind(6, clock.now)
                         .bind(7, store.device_id())
                         .run());
        }
        // A plan built now may already choose the new task; an existing empty win takes it.
        KESTRO_TRY(ensure_plan(tx, store, clock));
        KESTRO_TRY(fill_task_win(tx, store, clock));
        return id;
      });
}

StoreResult<void> update_task(Store& store, const LocalNow& clock, const std::string& id,
                              const NewTask& task) {
  KESTRO_ASSIGN_OR_RETURN(std::string title, validate_task(task));
  KESTRO_ASSIGN_OR_RETURN(
      auto update,
      store.db().prepare("UPDATE task SET title = ?2, importance = ?3, due_date = ?4, "
                         "estimate_minutes = ?5, updated_at = ?6, version = version + 1 "
                         "WHERE id = ?1 AND deleted_at IS NULL"));
  KESTRO_TRY(update.bind(1, id)
                 .bind(2, title)
                 .bind(3, task.importance)
                 .bind(4, task.due_date)
                 .bind(5, task.estimate_minutes)
                 .bind(6, clock.now)
                 .run());
  if (store.db().changes() == 0) return unexpected(StoreError::not_found());
  return {};
}

StoreResult<void> complete_task(Store& store, const LocalNow& clock, const std::string& id) {
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return complete_task(tx, store, clock, id); });
}

StoreResult<void> complete_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                                const std::string& id) {
  KESTRO_TRY(ensure_plan(tx, store, clock));
  KESTRO_ASSIGN_OR_RETURN(bool changed, complete_open_task(tx, store, clock, id));
  if (changed) return {};
  // Nothing changed: either the task is already done (fine) or there is no such live task.
  KESTRO_ASSIGN_OR_RETURN(bool exists, live_task_exists(store, id));
  if (!exists) return unexpected(StoreError::not_found());
  return {};
}

StoreResult<void> reopen_task(Store& store, const LocalNow& clock, const std::string& id) {
  return sql::in_write_transaction(
      store.db(), [&](sql::Transaction& tx) { return reopen_task(tx, store, clock, id); });
}

StoreResult<void> reopen_task(sql::Transaction& tx, Store& store, const LocalNow& clock,
                              const std::string& id) {
  KESTRO_TRY(ensure_plan(tx, store, clock));
  {
    KESTRO_ASSIGN_OR_RETURN(
        auto update,
        tx.db().prepare("UPDATE task SET status = 'open', completed_at = NULL, updated_at = ?2, "
                        "version = version + 1 "
                        "WHERE id = ?1 AND status = 'done' AND deleted_at IS NULL"));
    KESTRO_TRY(update.bind(1, id).bind(2, clock.now).run());
  }
  if (tx.db().changes() == 0) return {};
  // Only the newest completion is withdrawn; earlier ones record earlier completions.
  {
    KESTRO_ASSIGN_OR_RETURN(
        auto withdraw, tx.db().prepare("DELETE FROM recommendation_event WHERE id = ("
                                       "SELECT id FROM recommendation_event WHERE rec_key = ?1 AND "
                                       "event_type = 'complete' ORDER BY at_ms DESC LIMIT 1"
                                       ")"));
    KESTRO_TRY(withdraw.bind(1, "task:" + id).run());
  }
  {
    KESTRO_ASSIGN_OR_RETURN(
        auto win, tx.db().prepare("UPDATE daily_action SET state = 'open', completed_at = NULL, "
                                  "updated_at = ?3, version = version + 1 "
                                  "WHERE plan_date = ?1 AND slot = 'task' AND task_id = ?2"));
    KESTRO_TRY(win.bind(1, clock.today).bind(2, id).bind(3, clock.now).run());
  }
  return update_plan_completion(tx, clock.today, clock.now);
}

StoreResult<void> delete_task(Store& store, const LocalNow& clock, const std::string& id) {
  return sql::in_write_transaction(store.db(), [&](sql::Transaction& tx) -> StoreResult<void> {
    {
      KESTRO_ASSIGN_OR_RETURN(auto update,
                              tx.db().prepare("UPDATE task SET deleted_at = ?2, updated_at = ?2, "
                                              "version = version + 1 "
                                              "WHERE id = ?1 AND deleted_at IS NULL"));
      KESTRO_TRY(update.bind(1, id).bind(2, clock.now).run());
    }
    if (tx.db().changes() == 0) return unexpected(StoreError::not_found());
    KESTRO_TRY(ensure_plan(tx, store, clock));
    return refresh_task_win(tx, store, clock, id);
  });
}

StoreResult<void> restore_task(Store& store, const LocalNow& clock, const std::string& id) {
  return sql::in_write_transaction(store.db(), [&](sql::Transaction& tx) -> StoreResult<void> {
    {
      KESTRO_ASSIGN_OR_RETURN(auto update,
                              tx.db().prepare("UPDATE task SET deleted_at = NULL, updated_at = ?2, "
                                              "version = version + 1 "
                                              "WHERE id = ?1 AND deleted_at IS NOT NULL"));
      KESTRO_TRY(update.bind(1, id).bind(2, clock.now).run());
    }
    if (tx.db().changes() == 0) return unexpected(StoreError::not_found());
    KESTRO_TRY(ensure_plan(tx, store, clock));
    return fill_task_win(tx, store, clock);
  });
}

StoreResult<std::vector<OpenTask>> open_tasks(Store& store) {
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt,
      store.db().prepare("SELECT id, title, importance, due_date, estimate_minutes, created_at, "
                         "postponed_count "
                         "FROM task WHERE status = 'open' AND deleted_at IS NULL"));
  std::vector<OpenTask> tasks;
  while (true) {
    KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
    if (!row) break;
    OpenTask& task = tasks.emplace_back();
    task.id = stmt.get_text(0);
    task.title = stmt.get_text(1);
    task.importance = stmt.get_int(2);
    task.due_date = stmt.get_opt_text(3);
    task.estimate_minutes = stmt.get_opt_int(4);
    task.created_at = stmt.get_int(5);
    task.postponed_count = stmt.get_int(6);
  }
  return tasks;
}

StoreResult<std::vector<OpenTask>> eligible_open_tasks(Store& store, EpochMs now) {
  KESTRO_ASSIGN_OR_RETURN(std::vector<OpenTask> tasks, open_tasks(store));
  std::set<std::string> suppressed;
  {
    KESTRO_ASSIGN_OR_RETURN(auto stmt,
                            store.db().prepare("SELECT rec_key FROM recommendation_event "
                                               "WHERE kind = 'task' AND until_ms > ?1"));
    stmt.bind(1, now);
    while (true) {
      KESTRO_ASSIGN_OR_RETURN(bool row, stmt.step());
      if (!row) break;
      suppressed.insert(stmt.get_text(0));
    }
  }
  std::erase_if(tasks,
                [&](const OpenTask& task) { return suppressed.contains("task:" + task.id); });
  return tasks;
}

}  // namespace kestro
