// Whole-file copies of the store through SQLite's online backup: a backup taken while others
// read and write, the check that a file is a store this program can open, and putting a
// backup back in place of the live data. Each function that takes a Store& is one store
// operation (call it under the store lock); the others open connections of their own and
// may run on any thread.
#pragma once

#include <filesystem>

#include "core/store/store.h"

namespace kestro {

// Writes a consistent copy of the store to `target`: first to a temporary file beside it,
// then renamed over `target`, so a failed backup leaves nothing half-written. The copy has no
// write-ahead log of its own. Fails with the database error text.
StoreResult<void> backup_store(Store& store, const std::filesystem::path& target);

// The same from the data file `db_file` through a read-only connection of its own, so that
// the live store's lock is not held while the pages are copied.
StoreResult<void> backup_file(const std::filesystem::path& db_file,
                              const std::filesystem::path& target);

// Success when `file` is an intact store of a schema version this program opens.
// NewerVersion for a file from a newer program; Invalid "not a KESTRO. data file" for
// anything else that SQLite opens (or not) but that holds no store; Database when the
// file is damaged.
StoreResult<void> check_store_file(const std::filesystem::path& file);

// Replaces every page of the live store with those of `source` (checked first, as above), in
// one write of the destination: other connections see the old data or the new, never a mix.
// Under the same write lock it first copies the live data to `keep_at` (as backup_store
// does), so every write another process made is in that copy or comes after the restore.
// On failure nothing of `source` is written. The store's cached device id and memos are
// stale afterwards: open the store again.
StoreResult<void> restore_store(Store& store, const std::filesystem::path& source,
                                const std::filesystem::path& keep_at);

}  // namespace kestro
