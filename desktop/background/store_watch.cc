#include "desktop/background/store_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace kestro {

namespace {

// Writes, and files being replaced, created or removed under the folder.
constexpr std::uint32_t kWatchedEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB;

std::optional<std::pair<std::int64_t, std::int64_t>> read_counters(Store& store) {
  auto stmt = store.db().prepare("SELECT total_changes(), data_version FROM pragma_data_version");
  if (!stmt) return std::nullopt;
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  return std::pair(stmt->get_int(0), stmt->get_int(1));
}

}  // namespace

StoreWatch::StoreWatch(const std::optional<std::filesystem::path>& folder) : folder_(folder) {}

void StoreWatch::watch_folder() {
  asked_ = true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!folder_) return;
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  if (inotify_add_watch(fd_, folder_->c_str(), kWatchedEvents) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

StoreWatch::~StoreWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool StoreWatch::take_events() {
  alignas(inotify_event) char buffer[4096];
  bool any = false;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      any = true;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN: the queue is empty. Anything else: the queue cannot be trusted.
    return any || !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
  }
}

std::uint64_t StoreWatch::generation(Store& store) {
  // The watch was set before the first read of the counters, so every write after that read
  // has left an event behind. Another process's commit becomes visible just after its last
  // write (when it updates the shared index, which raises no event), so the counters are read
  // once more on the look after the last event. The watch is set at the first look rather than
  // at construction: a program that never looks (kestro-cli) would otherwise pay for closing
  // it, which waits for the kernel's RCU grace period.
  if (!asked_) watch_folder();
  if (store.file_identity() != file_) {
    // Another file: its counters say nothing about the old one's.
    file_ = store.file_identity();
    if (counters_) watch_folder();
    counters_.reset();
  }
  if (counters_ && watching()) {
    const bool events = take_events();
    if (!events && !recheck_) return generation_;
    recheck_ = events;
  }
  auto now = read_counters(store);
  if (!now || !counters_ || now != counters_) ++generation_;
  counters_ = now;
  return generation_;
}

}  // namespace kestro
