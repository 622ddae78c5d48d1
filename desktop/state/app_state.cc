#include "desktop/state/app_state.h"

#include <cstdio>

namespace kestro {

void AppState::follow_moved_store() {
  if (!store_.is_open() || store_.still_at_path()) return;
  // Writes to the old file would be acknowledged and then lost with it, and opening the new
  // one beside the old one's write-ahead log (same path) would read that log's pages into
  // it. So the old file is folded and closed at once, which leaves the path clean for the
  // next start, and every use until then fails with a text that says why.
  const std::string file = (store_.data_dir() / kDataFileName).string();
  std::fprintf(stderr, "KESTRO.: %s was removed or replaced while in use; restart to open it\n",
               file.c_str());
  (void)store_.db().exec("PRAGMA wal_checkpoint(TRUNCATE);");
  store_.close(file +
               " was removed or replaced while KESTRO. was running; restart KESTRO. to "
               "open it");
}

}  // namespace kestro
