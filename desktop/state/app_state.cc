#include "desktop/state/app_state.h"

#include <cstdio>

namespace kestro {

void AppState::follow_moved_store() {
  if (store_.is_open() && store_.still_at_path()) return;
  const std::string file = (store_.data_dir() / kDataFileName).string();
  // The old file is folded and closed before the new one opens: its write-ahead log, at the
  // same path, belongs to it, and a new file must never read that log's pages as its own.
  if (store_.is_open()) {
    std::fprintf(stderr, "KESTRO.: %s was removed or replaced while in use; opening it again\n",
                 file.c_str());
    (void)store_.db().exec("PRAGMA wal_checkpoint(TRUNCATE);");
    store_.close();
  }
  auto reopened = open_store(store_.data_dir());
  if (reopened) {
    store_ = std::move(*reopened);
    reopen_failure_reported_ = false;
    return;
  }
  // Closed, every read and write fails with a database error (and nothing is acknowledged)
  // until the file at the path opens; tried again on every use.
  if (!reopen_failure_reported_) {
    std::fprintf(stderr, "KESTRO.: %s cannot be opened again: %s\n", file.c_str(),
                 reopened.error().text().c_str());
    reopen_failure_reported_ = true;
  }
}

FloatPlacement read_placement(Store& store) {
  auto text = get_setting(store, kPlacementSetting);
  if (!text || !text->has_value()) return FloatPlacement{};
  return placement_from_json(**text).value_or(FloatPlacement{});
}

}  // namespace kestro
