// Writing the program's answer to standard output and its errors to standard error, with the
// outcome of the write kept, so that a full disk is an error and a reader that went away is a
// quiet end. Call from the main thread only.
#pragma once

#include <string_view>

namespace kestro::cli {

enum class WriteOutcome {
  kWritten,
  kClosed,  // the reader closed the pipe: not an error of ours
  kFailed,  // any other write error (errno holds it)
};

// Writes all of `text` to `fd`, retrying short and interrupted writes. Bytes are written by
// length: a NUL inside `text` is written like any other byte.
WriteOutcome write_all(int fd, std::string_view text);

// Ignores SIGPIPE so that a closed pipe comes back from write() as EPIPE and the program can
// finish its own work (close the store) before it ends.
void ignore_broken_pipes();

// Ends the process as a Unix tool does when its reader is gone: silently, by SIGPIPE.
[[noreturn]] void end_by_broken_pipe();

}  // namespace kestro::cli
