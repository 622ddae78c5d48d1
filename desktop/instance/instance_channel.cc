#include "desktop/instance/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <system_error>
#include <utility>
#include <vector>

#include "desktop/state/identity.h"

namespace kestro {
namespace {

// Requests and replies are small JSON texts; anything larger is a stray writer.
constexpr std::size_t kMaxMessage = 1 << 20;
// A whole request must arrive within this time, however slowly its bytes trickle in.
constexpr auto kRequestDeadline = std::chrono::milliseconds(2000);
// Requests read at once. Beyond it the oldest is dropped, so that a flood of idle peers never
// keeps a new launch from being heard.
constexpr std::size_t kMaxPending = 64;
// Handlers running at once; a request beyond them is closed unanswered.
constexpr std::size_t kMaxHandlers = 8;
// How long a reply may take to leave; replies are small, so only a peer that stopped reading
// ever waits this long.
constexpr int kReplySendTimeoutMs = 2000;

std::string errno_text(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

Result<sockaddr_un, std::string> socket_address(const std::filesystem::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket.string();
  if (path.size() >= sizeof(address.sun_path)) {
    return unexpected("the socket path is too long: " + path);
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Reads until the peer closes its side; false at the deadline, on error or on an oversized
// message.
bool read_all(int fd, std::string& out, std::chrono::steady_clock::time_point deadline) {
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > kMaxMessage) return false;
  }
}

void set_send_timeout(int fd, std::chrono::milliseconds timeout) {
  timeval limit{};
  limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

InstancePaths instance_paths(const std::filesystem::path& data_dir) {
  std::filesystem::path folder = data_dir;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    std::error_code ec;
    if (std::filesystem::is_directory(runtime, ec)) folder = runtime;
  }
  const std::string base = identity::kIdentifier;
  return {folder / (base + ".sock"), folder / (base + ".lock")};
}

// ---- InstanceLock -------------------------------------------------------------------------

Result<std::optional<InstanceLock>, std::string> InstanceLock::try_acquire(
    const std::filesystem::path& lock_file) {
  Fd fd(::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (fd.get() < 0) return unexpected(errno_text(("cannot open " + lock_file.string()).c_str()));
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::optional<InstanceLock>();
    return unexpected(errno_text(("cannot lock " + lock_file.string()).c_str()));
  }
  return std::optional<InstanceLock>(InstanceLock(fd.release()));
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

// ---- InstanceServer -----------------------------------------------------------------------

// A connection whose request is still arriving; the server thread alone touches it.
struct InstanceServer::Pending {
  Fd fd;
  std::chrono::steady_clock::time_point deadline;
  std::string request;
};

Result<std::unique_ptr<InstanceServer>, std::string> InstanceServer::start(
    const std::filesystem::path& socket, Handler handler) {
  auto address = socket_address(socket);
  if (!address) return unexpected(address.error());
  Fd listen_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (listen_fd.get() < 0) return unexpected(errno_text("cannot create the instance socket"));
  ::unlink(socket.c_str());
  // The socket is created without permissions for anyone else; fchmod on a socket does not
  // reach the file, so the mask is narrowed around bind.
  const mode_t old_mask = ::umask(0077);
  const int bound =
      ::bind(listen_fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
  ::umask(old_mask);
  if (bound != 0) return unexpected(errno_text(("cannot bind " + socket.string()).c_str()));
  // Peers wait in the backlog only until the next pass accepts them all.
  if (::listen(listen_fd.get(), SOMAXCONN) != 0) return unexpected(errno_text("cannot listen"));
  Fd stop_fd(::eventfd(0, EFD_CLOEXEC));
  if (stop_fd.get() < 0) return unexpected(errno_text("cannot create the stop signal"));
  return std::unique_ptr<InstanceServer>(
      new InstanceServer(socket, listen_fd.release(), stop_fd.release(), std::move(handler)));
}

InstanceServer::InstanceServer(std::filesystem::path socket, int listen_fd, int stop_fd,
                               Handler handler)
    : socket_(std::move(socket)),
      listen_fd_(listen_fd),
      stop_fd_(stop_fd),
      handler_(std::move(handler)) {
  thread_ = std::thread([this] { serve(); });
}

InstanceServer::~InstanceServer() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(stop_fd_, &one, sizeof one);
  thread_.join();
  {
    std::unique_lock lock(handlers_mutex_);
    handlers_done_.wait(lock, [this] { return handlers_ == 0; });
  }
  ::close(listen_fd_);
  ::close(stop_fd_);
  ::unlink(socket_.c_str());
}

// Every connection is read at once, each against its own deadline, so that no peer (silent,
// trickling or one of many) holds up another; a complete request is answered on a thread of
// its own, so that a slow answer holds up nobody either.
void InstanceServer::serve() {
  using Clock = std::chrono::steady_clock;
  std::deque<std::unique_ptr<Pending>> pending;  // oldest first
  std::vector<pollfd> waits;
  for (;;) {
    waits.assign({{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}});
    for (const auto& p : pending) waits.push_back({p->fd.get(), POLLIN, 0});
    int timeout_ms = -1;
    if (!pending.empty()) {
      Clock::time_point first = pending.front()->deadline;
      for (const auto& p : pending) first = std::min(first, p->deadline);
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
      timeout_ms = static_cast<int>(std::max<long long>(0, left) + 1);
    }
    const int ready = ::poll(waits.data(), waits.size(), timeout_ms);
    if (ready < 0 && errno != EINTR) return;
    if (waits[1].revents & POLLIN) return;

    // Read what arrived; a request is complete when its peer closes its side.
    const Clock::time_point now = Clock::now();
    std::deque<std::unique_ptr<Pending>> still;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      std::unique_ptr<Pending>& p = pending[i];
      const short events = ready > 0 ? waits[i + 2].revents : 0;
      if (events != 0) {
        switch (read_available(*p)) {
          case ReadState::kMore:
            break;
          case ReadState::kComplete:
            answer(std::move(p));
            continue;
          case ReadState::kFailed:
            continue;
        }
      }
      if (now >= p->deadline) continue;  // too slow: closed unanswered
      still.push_back(std::move(p));
    }
    pending = std::move(still);

    if (ready > 0 && (waits[0].revents & POLLIN)) {
      for (;;) {
        Fd connection(::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (connection.get() < 0) break;
        if (!same_user(connection.get())) continue;
        if (pending.size() >= kMaxPending) pending.pop_front();
        // Built in place: the descriptor's owner does not move.
        pending.push_back(std::unique_ptr<Pending>(
            new Pending{Fd(connection.release()), Clock::now() + kRequestDeadline, {}}));
      }
    }
  }
}

InstanceServer::ReadState InstanceServer::read_available(Pending& pending) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pending.fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      return errno == EAGAIN || errno == EWOULDBLOCK ? ReadState::kMore : ReadState::kFailed;
    if (n == 0) return ReadState::kComplete;
    pending.request.append(buffer, static_cast<std::size_t>(n));
    if (pending.request.size() > kMaxMessage) return ReadState::kFailed;
  }
}

void InstanceServer::answer(std::unique_ptr<Pending> pending) {
  {
    std::lock_guard lock(handlers_mutex_);
    if (handlers_ >= kMaxHandlers) return;
    ++handlers_;
  }
  auto done = [this] {
    std::lock_guard lock(handlers_mutex_);
    --handlers_;
    handlers_done_.notify_all();
  };
  try {
    std::thread([this, pending = std::move(pending), done] {
      std::string reply;
      bool answered = true;
      try {
        reply = handler_(pending->request);
      } catch (...) {
        // No request may end the program; this one is closed unanswered.
        answered = false;
      }
      if (answered) {
        const int fd = pending->fd.get();
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        set_send_timeout(fd, std::chrono::milliseconds(kReplySendTimeoutMs));
        write_all(fd, reply);
      }
      done();
    }).detach();
  } catch (const std::system_error&) {
    done();  // no thread to be had: closed unanswered
  }
}

// ---- Client -------------------------------------------------------------------------------

Result<std::string, SendError> send_to_instance(const std::filesystem::path& socket,
                                                std::string_view request,
                                                std::chrono::milliseconds timeout) {
  auto address = socket_address(socket);
  if (!address) return unexpected(SendError{SendFailure::kFailed, address.error()});
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) {
    return unexpected(SendError{SendFailure::kFailed, errno_text("cannot create a socket")});
  }
  // The limit also bounds connecting: a peer whose backlog is full makes connect wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  set_send_timeout(fd.get(), timeout);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    // Nobody listening: no file, or a stale one left by an instance that died.
    const SendFailure kind = (errno == ENOENT || errno == ECONNREFUSED) ? SendFailure::kNoInstance
                                                                        : SendFailure::kFailed;
    return unexpected(
        SendError{kind, errno_text(("cannot connect to " + socket.string()).c_str())});
  }
  if (!same_user(fd.get())) {
    return unexpected(
        SendError{SendFailure::kFailed, "the instance socket belongs to another user"});
  }
  if (!write_all(fd.get(), request) || ::shutdown(fd.get(), SHUT_WR) != 0) {
    return unexpected(SendError{SendFailure::kFailed, errno_text("cannot send to the instance")});
  }
  std::string reply;
  // Closed without a word: the instance refused or dropped the request.
  if (!read_all(fd.get(), reply, deadline) || reply.empty()) {
    return unexpected(SendError{SendFailure::kFailed, "the running instance did not answer"});
  }
  return reply;
}

}  // namespace kestro
