// Notices cheaply whether the store changed, so that the minute work reads the store only
// when something was written. A kernel watch on the data folder (any write to kestro.db or its
// journal raises an event, our own writes included) gates the one statement that reads
// SQLite's change counters: this connection's total changes and, for every other connection
// and process, PRAGMA data_version. Without a watch (an in-memory store, a folder that cannot
// be watched) that statement runs on every look, which is still exact. A store opened again on
// another file (the old one was removed or replaced: its device and inode differ) counts as
// a change, and the folder, which may be a new one too, is watched afresh.
// Owned by the background worker and used on its thread only, under the store lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "core/store/store.h"

namespace kestro {

class StoreWatch {
 public:
  // Watches `folder` (the one holding kestro.db) from the first look on, when there is one and
  // it can be watched.
  explicit StoreWatch(const std::optional<std::filesystem::path>& folder);
  ~StoreWatch();
  StoreWatch(const StoreWatch&) = delete;
  StoreWatch& operator=(const StoreWatch&) = delete;

  // A number that moves whenever the store's contents changed since the previous call; a
  // counter that cannot be read counts as a change. Call with the store lock held.
  std::uint64_t generation(Store& store);

  // Whether a kernel watch gates the counter reads (false: they run on every call, or no call
  // was made yet).
  bool watching() const { return fd_ >= 0; }

 private:
  // Empties the watch's queue; true when anything had happened (or the queue cannot be read).
  bool take_events();
  void watch_folder();

  std::optional<std::filesystem::path> folder_;
  int fd_ = -1;
  bool asked_ = false;  // the watch was set up, or tried
  std::optional<Store::FileIdentity> file_;
  std::optional<std::pair<std::int64_t, std::int64_t>> counters_;
  std::uint64_t generation_ = 0;
  bool recheck_ = false;
};

}  // namespace kestro
