#include "cli/data_access.h"

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <system_error>

#include "core/store/sqlite.h"

namespace kestro::cli {
namespace {

// Exported tables, by the member that carries them. The table names are fixed texts of the
// schema, never input.
struct ExportedTable {
  const char* member;
  const char* select;
};
constexpr std::array<ExportedTable, 8> kExported = {{
    {"tasks", "SELECT * FROM task ORDER BY created_at, id"},
    {"dailyPlans", "SELECT * FROM daily_plan ORDER BY plan_date"},
    {"dailyActions", "SELECT * FROM daily_action ORDER BY id"},
    {"recommendationEvents", "SELECT * FROM recommendation_event ORDER BY at_ms, id"},
    {"easyDays", "SELECT * FROM easy_day ORDER BY 1"},
    {"easyDayMoves", "SELECT * FROM easy_day_move ORDER BY 1"},
    {"activitySessions", "SELECT * FROM activity_session ORDER BY 1"},
    {"repeats", "SELECT * FROM task_repeat ORDER BY created_at, task_id"},
}};

std::string last_error(sqlite3* db) {
  return sqlite3_errmsg(db);
}

// All rows of one statement as objects keyed by column name.
StoreResult<OrderedJson> rows_of(sqlite3* db, const char* select) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, select, -1, &stmt, nullptr) != SQLITE_OK) {
    return unexpected(StoreError::database(last_error(db)));
  }
  OrderedJson rows = OrderedJson::array();
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    OrderedJson row = OrderedJson::object();
    for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
      const char* name = sqlite3_column_name(stmt, column);
      switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
          row[name] = static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
          break;
        case SQLITE_FLOAT:
          row[name] = sqlite3_column_double(stmt, column);
          break;
        case SQLITE_NULL:
          row[name] = nullptr;
          break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
          row[name] =
              std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
          break;
        }
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return unexpected(StoreError::database(last_error(db)));
  return rows;
}

}  // namespace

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
  if (!row) return std::optional<NewTask>();
  NewTask task;
  task.title = stmt.get_text(0);
  task.importance = stmt.get_int(1);
  task.due_date = stmt.get_opt_text(2);
  task.estimate_minutes = stmt.get_opt_int(3);
  if (auto kind = parse_repeat_kind(stmt.get_opt_text(4).value_or(""))) {
    task.repeat =
        RepeatRule{*kind, *kind == RepeatKind::kEveryDays ? stmt.get_opt_int(5) : std::nullopt};
  }
  return std::optional<NewTask>(std::move(task));
}

StoreResult<OrderedJson> export_document(Store& store, EpochMs now) {
  sqlite3* db = store.db().handle();
  OrderedJson document = OrderedJson::object();
  document["exportedAt"] = now;
  document["schemaVersion"] = kSchemaVersion;
  document["deviceId"] = store.device_id();
  // One read transaction: every table from the same moment, even with writers at work.
  KESTRO_ASSIGN_OR_RETURN(auto tx, sql::Transaction::begin(store.db()));
  for (const ExportedTable& table : kExported) {
    KESTRO_ASSIGN_OR_RETURN(document[table.member], rows_of(db, table.select));
  }
  KESTRO_TRY(tx.commit());
  return document;
}

StoreResult<void> backup_store(Store& store, const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary += ".part-" + std::to_string(::getpid());
  sqlite3* copy = nullptr;
  int rc =
      sqlite3_open_v2(temporary.c_str(), &copy,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  std::string error;
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", store.db().handle(), "main");
    if (backup == nullptr) {
      error = last_error(copy);
    } else {
      // One step copies every page inside one read transaction of the source: a snapshot,
      // while other processes go on writing to the write-ahead log.
      rc = sqlite3_backup_step(backup, -1);
      sqlite3_backup_finish(backup);
      if (rc != SQLITE_DONE) error = sqlite3_errstr(rc);
    }
    // The copy stands alone: no write-ahead log beside it.
    if (error.empty() && sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr,
                                      nullptr) != SQLITE_OK) {
      error = last_error(copy);
    }
  } else {
    error = copy != nullptr ? last_error(copy) : sqlite3_errstr(rc);
  }
  sqlite3_close_v2(copy);
  std::error_code ec;
  if (error.empty()) {
    std::filesystem::rename(temporary, target, ec);
    if (ec) error = ec.message();
  }
  if (!error.empty()) {
    std::filesystem::remove(temporary, ec);
    return unexpected(StoreError::database(error));
  }
  return {};
}

}  // namespace kestro::cli
