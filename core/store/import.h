// Import: an export document read back into the store. Into a store without records it
// restores every exported row as it was (ids, timestamps, the device id), so that exporting
// again gives the same document; the plan such a store made by itself when it was opened
// (has_records) gives way to the file's rows. With merge it adds the rows whose keys are new
// and, for a key on both sides, keeps the row with the higher version, then the later update.
// The whole document is checked before anything is written (its repeat rules by the
// program's own rules; the shared tables' values come back as they were), and the writes are
// one transaction: a failed import leaves the store as it was. One store operation: call it under
// the store lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/store/store.h"
#include "core/util/result.h"

namespace kestro {

enum class ImportMode {
  kIntoEmpty,  // refused when any exported table holds a row
  kMerge,
};

// Why an import changed nothing. `detail` says where (English, for the terminal's message).
struct ImportError {
  enum class Kind {
    kMalformed,  // not JSON, or a member given twice
    kTruncated,  // JSON that ends too early
    kForeign,    // JSON, but not an export document of this program, or a value it refuses
    kNewer,      // written by a newer schema version
    kNotEmpty,   // kIntoEmpty, and the store holds records
    kStore,      // the store failed; detail is the store error's text
  };
  Kind kind;
  std::string detail;
};

struct ImportCounts {
  std::int64_t added = 0;      // rows whose keys were new
  std::int64_t replaced = 0;   // merge: the file's row was newer and took the stored one's place
  std::int64_t unchanged = 0;  // merge: the stored row was as new or newer, and stayed
};

// Imports the export document `text` with `mode`. Normal outcomes: an empty document adds
// nothing; a merge of the same file twice replaces nothing the second time.
Result<ImportCounts, ImportError> import_document(Store& store, std::string_view text,
                                                  ImportMode mode);

}  // namespace kestro
