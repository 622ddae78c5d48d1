// The single-instance channel: one running program per user, found through a Unix socket
// guarded by a lock file. The first launch holds the lock for its whole life and serves the
// socket; a later launch (or kestro-cli) connects, sends one request and reads one reply.
// Only processes of the same user are served or trusted (the peer's uid is checked both ways).
//
// States of the socket path: absent -> served (lock held, listening) -> stale (the holder died:
// lock free, file left behind) -> served again by the next holder, which removes the stale
// file before binding. The lock, not the socket file, decides who is first.
// Threads: InstanceServer reads every connection at once on a thread of its own, each request
// against a deadline of its own, and runs the handler for each complete request on a
// short-lived thread (several at once); everything else is called from the thread that owns
// the object.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/util/result.h"

namespace kestro {

struct InstancePaths {
  std::filesystem::path socket;
  std::filesystem::path lock;
};

// `$XDG_RUNTIME_DIR` when it names an existing folder, else `data_dir`; the file names carry
// the program identifier so that other programs' sockets never collide with ours.
InstancePaths instance_paths(const std::filesystem::path& data_dir);

// The lock that makes its holder the running instance. Released when destroyed or when the
// process dies, whichever comes first.
class InstanceLock {
 public:
  // The lock, or none when another process holds it. Fails when the lock file cannot be
  // opened (its folder is not created here).
  static Result<std::optional<InstanceLock>, std::string> try_acquire(
      const std::filesystem::path& lock_file);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Serves the socket: each connection carries one request (read to the end of its input) and
// gets the handler's reply. Connections of other users, requests that do not arrive whole
// within a short deadline, oversized ones and those whose handler throws are closed
// unanswered; the server goes on serving.
class InstanceServer {
 public:
  // Runs on a short-lived thread, possibly beside other calls; the returned text is the reply.
  using Handler = std::function<std::string(const std::string& request)>;

  // Removes whatever lies at `socket` (the caller holds the lock, so it is stale), binds,
  // makes the socket accessible to its owner only and starts serving.
  static Result<std::unique_ptr<InstanceServer>, std::string> start(
      const std::filesystem::path& socket, Handler handler);
  // Stops serving, waits for running handlers and removes the socket file.
  ~InstanceServer();
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

 private:
  InstanceServer(std::filesystem::path socket, int listen_fd, int stop_fd, Handler handler);
  struct Pending;
  enum class ReadState { kMore, kComplete, kFailed };
  void serve();
  static ReadState read_available(Pending& pending);
  void answer(std::unique_ptr<Pending> pending);

  const std::filesystem::path socket_;
  const int listen_fd_;
  const int stop_fd_;  // an eventfd: readable once the server must stop
  const Handler handler_;
  std::thread thread_;
  std::mutex handlers_mutex_;
  std::condition_variable handlers_done_;
  std::size_t handlers_ = 0;  // handler threads running
};

// Why a request found no answer: nobody serves the socket (no instance runs, or a stale
// file), or the instance was found but failed to answer in time or belongs to someone else.
enum class SendFailure { kNoInstance, kFailed };
struct SendError {
  SendFailure kind;
  std::string text;
};

// Sends `request` to the instance serving `socket` and returns its reply. Waits at most
// `timeout` for connecting (a full backlog), sending and the reply together. A connection
// closed without a reply is a failure (kFailed), never an empty reply.
Result<std::string, SendError> send_to_instance(const std::filesystem::path& socket,
                                                std::string_view request,
                                                std::chrono::milliseconds timeout);

}  // namespace kestro
