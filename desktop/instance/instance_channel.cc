#include "desktop/instance/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "desktop/state/identity.h"

namespace kestro {
namespace {

// Requests and replies are small JSON texts; anything larger is a stray writer.
constexpr std::size_t kMaxMessage = 1 << 20;
// A connected peer that sends nothing must not hold the server up for long.
constexpr int kServerReadTimeoutMs = 2000;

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

// Reads until the peer closes its side; false on timeout, error or an oversized message.
bool read_all(int fd, std::string& out, int timeout_ms) {
  char buffer[4096];
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, timeout_ms);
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

Result<std::unique_ptr<InstanceServer>, std::string> InstanceServer::start(
    const std::filesystem::path& socket, Handler handler) {
  auto address = socket_address(socket);
  if (!address) return unexpected(address.error());
  Fd listen_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listen_fd.get() < 0) return unexpected(errno_text("cannot create the instance socket"));
  ::unlink(socket.c_str());
  // The socket is created without permissions for anyone else; fchmod on a socket does not
  // reach the file, so the mask is narrowed around bind.
  const mode_t old_mask = ::umask(0077);
  const int bound =
      ::bind(listen_fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
  ::umask(old_mask);
  if (bound != 0) return unexpected(errno_text(("cannot bind " + socket.string()).c_str()));
  if (::listen(listen_fd.get(), 8) != 0) return unexpected(errno_text("cannot listen"));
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
  ::close(listen_fd_);
  ::close(stop_fd_);
  ::unlink(socket_.c_str());
}

void InstanceServer::serve() {
  for (;;) {
    pollfd waits[2] = {{listen_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    const int ready = ::poll(waits, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (waits[1].revents & POLLIN)) return;
    if (!(waits[0].revents & POLLIN)) continue;
    Fd connection(::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) continue;
    if (!same_user(connection.get())) continue;
    answer(connection.get());
  }
}

void InstanceServer::answer(int connection) {
  std::string request;
  if (!read_all(connection, request, kServerReadTimeoutMs)) return;
  write_all(connection, handler_(request));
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
  if (!read_all(fd.get(), reply, static_cast<int>(timeout.count()))) {
    return unexpected(SendError{SendFailure::kFailed, "the running instance did not answer"});
  }
  return reply;
}

}  // namespace kestro
