/*
 * Thin POSIX wrappers: write_all loops over write until all text is out and sorts failures, while
 * the signal helpers choose whether SIGPIPE ends the process or write returns EPIPE, which
 * write_all reports as kClosed.
 */
#include "cli/output.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace kestro::cli {

WriteOutcome write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno == EPIPE ? WriteOutcome::kClosed : WriteOutcome::kFailed;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return WriteOutcome::kWritten;
}

void ignore_broken_pipes() {
  std::signal(SIGPIPE, SIG_IGN);
}

void end_by_broken_pipe() {
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);  // only when the signal is blocked
}

}  // namespace kestro::cli
