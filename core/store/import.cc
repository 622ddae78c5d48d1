#include "core/store/import.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/store/export.h"
#include "core/store/repeat_rule.h"
#include "core/store/sqlite.h"
#include "core/util/json.h"

namespace kestro {
namespace {

using Kind = ImportError::Kind;

ImportError fail(Kind kind, std::string detail) {
  return ImportError{kind, std::move(detail)};
}

// What the schema says of one column; read from the live schema, so that a column a later
// version adds is known without a list kept here.
struct Column {
  std::string name;
  bool integer = false;   // INTEGER, else TEXT
  bool not_null = false;  // NOT NULL: an explicit null fails at INSERT, default or not
  bool required = false;  // NOT NULL without a default: the member must be there
};

StoreResult<std::vector<Column>> columns_of(sql::Connection& db, const char* table) {
  return sql::read_rows(
      db,
      "SELECT name, upper(type), \"notnull\", dflt_value IS NULL FROM pragma_table_info(?1) "
      "ORDER BY cid",
      [](const sql::Statement& row) {
        const bool not_null = row.get_int(2) != 0;
        return Column{row.get_text(0), row.get_text(1) == "INTEGER", not_null,
                      not_null && row.get_int(3) != 0};
      },
      table);
}

// json_kind, except for a whole number beyond 64 bits: the parser can keep that only as a
// double, which json_kind would call fractional.
std::string kind_of(const Json& value) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) >= 0x1p63) {
      return "an integer out of range";
    }
  }
  return json_kind(value);
}

// One table's rows from the file, checked against its columns.
struct TableRows {
  const ExportedTable* table;
  std::vector<Column> columns;
  const Json* rows = nullptr;  // null: the optional member is absent
};

std::string where(const ExportedTable& table, std::size_t index) {
  return std::string("\"") + table.member + "\" item " + std::to_string(index + 1);
}

std::string member_problem(std::string_view member, std::string_view reason) {
  return "member \"" + std::string(member) + "\": " + std::string(reason);
}

const std::string* text_member(const Json& row, const char* name) {
  const auto found = row.find(name);
  return found == row.end() || !found->is_string() ? nullptr
                                                   : &found->get_ref<const std::string&>();
}

std::optional<std::int64_t> int_member(const Json& row, const char* name) {
  const auto found = row.find(name);
  return found == row.end() ? std::nullopt : json_to_int(*found);
}

// Why a repeat row is one this program would never have written, as 'member "name": reason';
// none when it is fine. A rule the program cannot read shows as no repeat and ends its series,
// and a bad interval makes every edit of its task fail: the row is decoded as an edit sends its
// rule, so that the same rule texts, the same wording and repeat_rule_problem apply. Only the
// repeat table is held to the program's rules, being its alone: the tables shared with the
// other client come back as they were, odd values included, since this program reads those
// and an export of such a store must import again.
std::optional<std::string> repeat_problem(const Json& row) {
  Json sent = Json::object();
  if (const std::string* rule = text_member(row, "rule")) sent["rule"] = *rule;
  sent["interval"] = nullptr;
  if (auto interval = int_member(row, "interval_days")) sent["interval"] = *interval;
  auto decoded = decode_repeat_rule(sent);
  // The interval is an integer or null here, so only the rule can fail, and the error names it.
  if (!decoded) return decoded.error();
  if (auto problem = repeat_rule_problem(*decoded)) {
    return member_problem("interval_days", *problem);
  }
  return std::nullopt;
}

Result<void, ImportError> check_row(const TableRows& rows, std::size_t index, const Json& row,
                                    std::set<std::string>& keys) {
  const ExportedTable& table = *rows.table;
  if (!row.is_object()) {
    return unexpected(fail(Kind::kForeign,
                           where(table, index) + ": expected an object, found " + json_kind(row)));
  }
  for (const auto& [name, value] : row.items()) {
    const Column* column = nullptr;
    for (const Column& candidate : rows.columns) {
      if (candidate.name == name) column = &candidate;
    }
    if (column == nullptr) {
      return unexpected(
          fail(Kind::kForeign, where(table, index) + ": unknown member \"" + name + "\""));
    }
    // Another client may have left a fraction or a word in a column of numbers, and this
    // program reads such rows; export writes them as they are, and so they must come back.
    const bool fits = value.is_null() ? !column->not_null
                      : column->integer
                          ? json_to_int(value).has_value() || value.is_string() ||
                                (value.is_number_float() && std::isfinite(value.get<double>()))
                          : value.is_string();
    if (!fits) {
      return unexpected(fail(Kind::kForeign, where(table, index) + ": member \"" + name +
                                                 "\": expected " +
                                                 (column->integer ? "an integer" : "a string") +
                                                 ", found " + kind_of(value)));
    }
  }
  for (const Column& column : rows.columns) {
    const auto found = row.find(column.name);
    const bool missing = found == row.end() || found->is_null();
    if (missing && (column.required || column.name == table.key)) {
      return unexpected(fail(Kind::kForeign,
                             where(table, index) + ": member \"" + column.name + "\" is missing"));
    }
  }
  const std::string& key = row.at(table.key).get_ref<const std::string&>();
  if (key.empty()) {
    return unexpected(
        fail(Kind::kForeign, where(table, index) + ": member \"" + table.key + "\" is empty"));
  }
  if (!keys.insert(key).second) {
    return unexpected(
        fail(Kind::kForeign, where(table, index) + ": \"" + key + "\" appears twice"));
  }
  if (std::string_view(table.table) == "task_repeat") {
    if (auto problem = repeat_problem(row)) {
      return unexpected(fail(Kind::kForeign, where(table, index) + ": " + *problem));
    }
  }
  return {};
}

// One of the document's own integer members.
Result<std::int64_t, ImportError> integer_member(const Json& document, const char* name) {
  const auto found = document.find(name);
  if (found == document.end()) {
    return unexpected(fail(Kind::kForeign, "member \"" + std::string(name) + "\" is missing"));
  }
  const auto value = json_to_int(*found);
  if (!value) {
    return unexpected(fail(Kind::kForeign,
                           member_problem(name, "expected an integer, found " + kind_of(*found))));
  }
  return *value;
}

// The document's members, checked: everything is known before anything is written.
Result<std::vector<TableRows>, ImportError> check_document(sql::Connection& db,
                                                           const Json& document) {
  if (!document.is_object()) {
    return unexpected(fail(Kind::kForeign, "expected an object, found " + json_kind(document)));
  }
  KESTRO_ASSIGN_OR_RETURN(const std::int64_t version,
                          integer_member(document, kSchemaVersionMember));
  if (version > kSchemaVersion) {
    return unexpected(fail(Kind::kNewer, "schema version " + std::to_string(version)));
  }
  if (version < 1) {
    return unexpected(fail(Kind::kForeign, "schema version " + std::to_string(version)));
  }
  KESTRO_TRY(integer_member(document, kExportedAtMember));
  const auto device = document.find(kDeviceIdMember);
  if (device == document.end()) {
    return unexpected(fail(Kind::kForeign, "member \"deviceId\" is missing"));
  }
  if (!device->is_string()) {
    return unexpected(
        fail(Kind::kForeign,
             member_problem(kDeviceIdMember, "expected a string, found " + kind_of(*device))));
  }
  if (device->get_ref<const std::string&>().empty()) {
    return unexpected(fail(Kind::kForeign, "member \"deviceId\" is empty"));
  }

  std::set<std::string> known = {kSchemaVersionMember, kExportedAtMember, kDeviceIdMember};
  std::vector<TableRows> tables;
  for (const ExportedTable& table : exported_tables()) {
    known.insert(table.member);
    auto columns = columns_of(db, table.table);
    if (!columns) return unexpected(fail(Kind::kStore, columns.error().text()));
    TableRows rows{&table, std::move(*columns)};
    const auto member = document.find(table.member);
    if (member == document.end()) {
      if (!table.optional) {
        return unexpected(
            fail(Kind::kForeign, std::string("member \"") + table.member + "\" is missing"));
      }
    } else if (!member->is_array()) {
      return unexpected(fail(Kind::kForeign, std::string("member \"") + table.member +
                                                 "\": expected an array, found " +
                                                 json_kind(*member)));
    } else {
      rows.rows = &*member;
      std::set<std::string> keys;
      for (std::size_t i = 0; i < member->size(); ++i) {
        auto checked = check_row(rows, i, (*member)[i], keys);
        if (!checked) return unexpected(checked.error());
      }
    }
    tables.push_back(std::move(rows));
  }
  for (const auto& [name, value] : document.items()) {
    if (!known.contains(name)) {
      return unexpected(fail(Kind::kForeign, "unknown member \"" + name + "\""));
    }
  }
  return tables;
}

// Each value goes in as the type export read it as, so that the column's affinity treats it
// as it did in the store the file came from.
void bind_value(sql::Statement& stmt, int index, const Json& value) {
  if (value.is_null()) {
    stmt.bind(index, std::nullopt);
  } else if (value.is_string()) {
    stmt.bind(index, value.get_ref<const std::string&>());
  } else if (value.is_number_float()) {
    stmt.bind(index, value.get<double>());
  } else {
    stmt.bind(index, *json_to_int(value));
  }
}

// The row's members in the schema's column order: names come from the schema, never from
// the file, so the statement texts below hold no input.
std::vector<const Column*> present_columns(const TableRows& rows, const Json& row) {
  std::vector<const Column*> present;
  for (const Column& column : rows.columns) {
    if (row.contains(column.name)) present.push_back(&column);
  }
  return present;
}

StoreResult<void> insert_row(sql::Connection& db, const TableRows& rows, const Json& row) {
  const auto present = present_columns(rows, row);
  std::string names;
  std::string params;
  for (std::size_t i = 0; i < present.size(); ++i) {
    names += (i == 0 ? "" : ", ") + present[i]->name;
    params += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
  }
  KESTRO_ASSIGN_OR_RETURN(auto stmt, db.prepare(std::string("INSERT INTO ") + rows.table->table +
                                                " (" + names + ") VALUES (" + params + ")"));
  for (std::size_t i = 0; i < present.size(); ++i) {
    bind_value(stmt, static_cast<int>(i + 1), row.at(present[i]->name));
  }
  return stmt.run();
}

StoreResult<void> replace_row(sql::Connection& db, const TableRows& rows, const Json& row) {
  const auto present = present_columns(rows, row);
  std::string assignments;
  for (std::size_t i = 0; i < present.size(); ++i) {
    assignments += (i == 0 ? "" : ", ") + present[i]->name + " = ?" + std::to_string(i + 1);
  }
  const int key_index = static_cast<int>(present.size()) + 1;
  KESTRO_ASSIGN_OR_RETURN(
      auto stmt, db.prepare(std::string("UPDATE ") + rows.table->table + " SET " + assignments +
                            " WHERE " + rows.table->key + " = ?" + std::to_string(key_index)));
  for (std::size_t i = 0; i < present.size(); ++i) {
    bind_value(stmt, static_cast<int>(i + 1), row.at(present[i]->name));
  }
  stmt.bind(key_index, row.at(rows.table->key).get_ref<const std::string&>());
  return stmt.run();
}

// A stored row's standing against the file's: its version and last update.
struct Standing {
  std::int64_t version = 0;
  std::int64_t updated_at = 0;
  auto operator<=>(const Standing&) const = default;
};

Standing standing_of(const Json& row) {
  Standing standing;
  if (auto found = row.find("version"); found != row.end() && json_to_int(*found)) {
    standing.version = *json_to_int(*found);
  } else {
    standing.version = 1;  // the column's default
  }
  if (auto found = row.find("updated_at"); found != row.end() && json_to_int(*found)) {
    standing.updated_at = *json_to_int(*found);
  }
  return standing;
}

// Merge: the stored row's standing when the key exists (a table without versions stands
// highest, so the stored row stays), none when the key is new.
StoreResult<std::optional<Standing>> stored_standing(sql::Connection& db, const TableRows& rows,
                                                     const std::string& key) {
  const ExportedTable& table = *rows.table;
  const std::string select = table.versioned ? std::string("SELECT version, updated_at FROM ") +
                                                   table.table + " WHERE " + table.key + " = ?1"
                                             : std::string("SELECT 0, 0 FROM ") + table.table +
                                                   " WHERE " + table.key + " = ?1";
  KESTRO_ASSIGN_OR_RETURN(auto found, sql::read_row(
                                          db, select,
                                          [&](const sql::Statement& row) {
                                            if (!table.versioned) {
                                              return Standing{INT64_MAX, INT64_MAX};
                                            }
                                            return Standing{row.get_int(0), row.get_int(1)};
                                          },
                                          key));
  return found;
}

StoreResult<ImportCounts> write_rows(Store& store, const std::vector<TableRows>& tables,
                                     ImportMode mode) {
  sql::Connection& db = store.db();
  ImportCounts counts;
  for (const TableRows& rows : tables) {
    if (rows.rows == nullptr) continue;
    for (const Json& row : *rows.rows) {
      if (mode == ImportMode::kIntoEmpty) {
        KESTRO_TRY(insert_row(db, rows, row));
        ++counts.added;
        continue;
      }
      const std::string& key = row.at(rows.table->key).get_ref<const std::string&>();
      KESTRO_ASSIGN_OR_RETURN(auto stored, stored_standing(db, rows, key));
      if (!stored) {
        KESTRO_TRY(insert_row(db, rows, row));
        ++counts.added;
      } else if (standing_of(row) > *stored) {
        KESTRO_TRY(replace_row(db, rows, row));
        ++counts.replaced;
      } else {
        ++counts.unchanged;
      }
    }
  }
  return counts;
}

// A store without records may still hold the plan made when it was first opened, which
// nobody has touched (has_records). The file's rows go in as they were written, its plans
// included, so that plan goes rather than stand beside them or collide with the file's plan of
// the same date; the next start plans the day again from the imported tasks when the file has
// no plan for it.
StoreResult<void> clear_automatic_plan(sql::Connection& db) {
  KESTRO_TRY(sql::run(db, "DELETE FROM daily_action"));
  return sql::run(db, "DELETE FROM daily_plan");
}

// Where the JSON library stopped on a syntax error, counted in bytes from 1; none when it
// parses. The library reports the place only by throwing, so the throw ends here.
std::optional<std::size_t> syntax_error_byte(std::string_view text) {
  try {
    const Json parsed = Json::parse(text);
    (void)parsed;
  } catch (const Json::parse_error& error) {
    return error.byte;
  } catch (const Json::exception&) {
  }
  return std::nullopt;
}

// The library's description without its own "[json.exception.parse_error.101] " tag.
std::string plain_description(const std::string& description) {
  const std::size_t tag_end =
      description.starts_with("[") ? description.find("] ") : std::string::npos;
  return tag_end == std::string::npos ? description : description.substr(tag_end + 2);
}

Result<Json, ImportError> parse(std::string_view text) {
  const std::size_t content_end = text.find_last_not_of(" \t\r\n");
  if (content_end == std::string_view::npos) {
    return unexpected(fail(Kind::kTruncated, "the file is empty"));
  }
  auto parsed = parse_json_checked(text);
  if (!parsed) {
    // A document cut short fails where its text ends: inside a string, a number or before a
    // closing bracket. A syntax error anywhere earlier is damage of another kind.
    const auto stopped = syntax_error_byte(text);
    const bool cut_short = stopped && *stopped > content_end + 1;
    return unexpected(
        fail(cut_short ? Kind::kTruncated : Kind::kMalformed, plain_description(parsed.error())));
  }
  if (parsed->duplicate) {
    return unexpected(
        fail(Kind::kMalformed, "member \"" + *parsed->duplicate + "\" is given twice"));
  }
  return std::move(parsed->value);
}

}  // namespace

Result<ImportCounts, ImportError> import_document(Store& store, std::string_view text,
                                                  ImportMode mode) {
  KESTRO_ASSIGN_OR_RETURN(const Json document, parse(text));
  // The write lock from the start: the emptiness seen is still true when the rows go in.
  auto tx = sql::Transaction::begin_write(store.db());
  if (!tx) return unexpected(fail(Kind::kStore, tx.error().text()));
  KESTRO_ASSIGN_OR_RETURN(const auto tables, check_document(store.db(), document));
  if (mode == ImportMode::kIntoEmpty) {
    auto holds = has_records(store);
    if (!holds) return unexpected(fail(Kind::kStore, holds.error().text()));
    if (*holds) return unexpected(fail(Kind::kNotEmpty, {}));
    if (auto cleared = clear_automatic_plan(store.db()); !cleared) {
      return unexpected(fail(Kind::kStore, cleared.error().text()));
    }
  }
  auto counts = write_rows(store, tables, mode);
  if (!counts) return unexpected(fail(Kind::kStore, counts.error().text()));
  if (mode == ImportMode::kIntoEmpty) {
    // The restored records carry the device id they were written under; the store takes it
    // back too, so that what it writes from now on continues them.
    auto kept =
        set_setting(store, "device_id", document.at(kDeviceIdMember).get_ref<const std::string&>());
    if (!kept) return unexpected(fail(Kind::kStore, kept.error().text()));
  }
  if (auto committed = tx->commit(); !committed) {
    return unexpected(fail(Kind::kStore, committed.error().text()));
  }
  return *counts;
}

}  // namespace kestro
