// What kestro-cli reads from the store beyond the commands' replies (every task id for the
// references, one task's fields for edit, the export document) and the online backup. Each
// function is one store operation: call it inside AppState::with_store, under the store lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "core/store/tasks.h"
#include "core/util/json.h"

namespace kestro::cli {

// The id of every task, deleted ones included.
StoreResult<std::vector<std::string>> all_task_ids(Store& store);

// The editable fields of a task that is not deleted; none when there is no such task.
StoreResult<std::optional<NewTask>> task_fields(Store& store, const std::string& id);

// Every task (open, done and deleted, with all their dates), the daily plans and their
// actions, the recommendation events, the easy days with their moves, the activity sessions
// and the repeat rules, each row an object with the schema's column names, read in one
// snapshot.
StoreResult<OrderedJson> export_document(Store& store, EpochMs now);

// Writes a consistent copy of the store to `target` through SQLite's online backup: first
// to a temporary file beside it, then renamed over `target`, so a failed backup leaves
// nothing half-written. Fails with the database error text.
StoreResult<void> backup_store(Store& store, const std::filesystem::path& target);

}  // namespace kestro::cli
