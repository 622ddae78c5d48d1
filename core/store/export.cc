#include "core/store/export.h"

#include <sqlite3.h>

#include <array>
#include <string>

#include "core/store/sqlite.h"

namespace kestro {
namespace {

// The table and column names are fixed texts of the schema, never input.
constexpr std::array<ExportedTable, 8> kExported = {{
    {"tasks", "task", "created_at, id", "id", true, false},
    {"dailyPlans", "daily_plan", "plan_date", "plan_date", true, false},
    {"dailyActions", "daily_action", "id", "id", true, false},
    {"recommendationEvents", "recommendation_event", "at_ms, id", "id", false, false},
    {"easyDays", "easy_day", "plan_date", "plan_date", false, false},
    {"easyDayMoves", "easy_day_move", "id", "id", false, false},
    {"activitySessions", "activity_session", "id", "id", true, false},
    // Optional: files exported before tasks could repeat have no such member.
    {"repeats", "task_repeat", "created_at, task_id", "task_id", true, true},
}};

// All rows of one statement as objects keyed by column name, each value in the type SQLite
// stored it with.
StoreResult<OrderedJson> rows_of(sql::Connection& connection, const std::string& select) {
  sqlite3* db = connection.handle();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, select.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    return unexpected(connection.last_error());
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
  if (rc != SQLITE_DONE) return unexpected(connection.last_error());
  return rows;
}

bool is_plan_table(const ExportedTable& table) {
  const std::string_view name = table.table;
  return name == "daily_plan" || name == "daily_action";
}

// Whether the plan tables hold anything but one plan as ensure_plan wrote it on this device,
// with wins nobody has touched since. Every change to a plan or win row raises its version
// (a completion, a reopening, a replacement, setting a win aside), so version 1 with
// updated_at still at created_at means no one acted on it; a win holding a task, or a plan
// from another device, is not taken for automatic. More than one plan means the user came
// back on several days.
constexpr const char* kTouchedPlan =
    "SELECT (SELECT count(*) FROM daily_plan) > 1 "
    "OR EXISTS(SELECT 1 FROM daily_plan WHERE NOT (version = 1 AND updated_at = created_at "
    "AND completed_at IS NULL AND owner_id IS NULL AND device_id = ?1)) "
    "OR EXISTS(SELECT 1 FROM daily_action a WHERE NOT (a.version = 1 "
    "AND a.updated_at = a.created_at AND a.state = 'open' AND a.completed_at IS NULL "
    "AND a.task_id IS NULL AND a.owner_id IS NULL AND a.device_id = ?1 "
    "AND a.id = a.plan_date || ':' || a.slot "
    "AND EXISTS(SELECT 1 FROM daily_plan p WHERE p.plan_date = a.plan_date)))";

}  // namespace

std::span<const ExportedTable> exported_tables() {
  return kExported;
}

StoreResult<bool> has_records(Store& store) {
  for (const ExportedTable& table : kExported) {
    if (is_plan_table(table)) continue;
    KESTRO_ASSIGN_OR_RETURN(
        auto found,
        sql::read_row(store.db(), std::string("SELECT 1 FROM ") + table.table + " LIMIT 1",
                      sql::first_int));
    if (found) return true;
  }
  KESTRO_ASSIGN_OR_RETURN(
      auto touched, sql::read_row(store.db(), kTouchedPlan, sql::first_int, store.device_id()));
  return touched.value_or(1) != 0;
}

StoreResult<OrderedJson> export_document(Store& store, EpochMs now) {
  OrderedJson document = OrderedJson::object();
  document[kExportedAtMember] = now;
  document[kSchemaVersionMember] = kSchemaVersion;
  document[kDeviceIdMember] = store.device_id();
  // One read transaction: every table from the same moment, even with writers at work.
  KESTRO_ASSIGN_OR_RETURN(auto tx, sql::Transaction::begin(store.db()));
  for (const ExportedTable& table : kExported) {
    const std::string select =
        std::string("SELECT * FROM ") + table.table + " ORDER BY " + table.order_by;
    KESTRO_ASSIGN_OR_RETURN(document[table.member], rows_of(store.db(), select));
  }
  KESTRO_TRY(tx.commit());
  return document;
}

}  // namespace kestro
