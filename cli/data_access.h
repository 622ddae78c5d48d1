// What kestro-cli reads from the store beyond the commands' replies: every task id for the
// references and one task's fields for edit. Each function is one store operation: call it
// inside AppState::with_store, under the store lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/store/store.h"
#include "core/store/tasks.h"

namespace kestro::cli {

// The id of every task, deleted ones included.
StoreResult<std::vector<std::string>> all_task_ids(Store& store);

// The editable fields of a task that is not deleted; none when there is no such task.
StoreResult<std::optional<NewTask>> task_fields(Store& store, const std::string& id);

}  // namespace kestro::cli
