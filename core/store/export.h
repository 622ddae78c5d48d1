// The export document: every record the user owns, as one JSON object, and the list of
// exported tables that import reads back. The member names, the table behind each and the
// order of the rows are a contract with files already written: never rename or reorder.
// Each function is one store operation: call it under the store lock.
#pragma once

#include <span>

#include "core/clock/clock.h"
#include "core/store/store.h"
#include "core/util/json.h"

namespace kestro {

// One exported table. `key` is its primary key column; a versioned table has `version` and
// `updated_at`, which decide between two rows with the same key on a merge. A table added
// after files were exported is optional: a file without its member still imports.
struct ExportedTable {
  const char* member;
  const char* table;
  const char* order_by;
  const char* key;
  bool versioned;
  bool optional;
};

// Every exported table, in the order of the document's members.
std::span<const ExportedTable> exported_tables();

// The document's own members, before the tables.
inline constexpr const char* kExportedAtMember = "exportedAt";
inline constexpr const char* kSchemaVersionMember = "schemaVersion";
inline constexpr const char* kDeviceIdMember = "deviceId";

// Every task (open, done and deleted, with all their dates), the daily plans and their
// actions, the recommendation events, the easy days with their moves and the activity
// sessions, each row an object with the schema's column names, read in one snapshot and
// stamped with `now`.
StoreResult<OrderedJson> export_document(Store& store, EpochMs now);

// Whether any exported table holds a row the user made: what import into an empty store and
// restore ask before they replace anything. The plan made automatically when a new store was
// opened, while nobody has touched it, is not a record: only one plan, from this device,
// every row still at version 1 and as created, no win done, set aside or holding a task, and
// no row in any other exported table. When unsure it counts as a record.
StoreResult<bool> has_records(Store& store);

}  // namespace kestro
