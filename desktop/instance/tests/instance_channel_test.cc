/*
 * Tests the single-instance channel against real Unix sockets, in a fresh temporary folder per
 * test. The tests cover the choice of folder from XDG_RUNTIME_DIR, lock exclusivity, request and
 * reply round trips, stale socket files and socket permissions. They also cover misbehaving peers,
 * concurrent and throwing handlers, and overlong paths. Some tests play a peer or a dead holder
 * themselves with raw socket calls instead of the channel's functions.
 */
#include "desktop/instance/instance_channel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kestro {
namespace {

using namespace std::chrono_literals;

class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern must be a writable array; TearDown removes
    // the folder with everything in it.
    char pattern[] = "/tmp/kestro-instance-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    // A nullopt value unsets the variable, so an unset variable stays distinct from one set to
    // empty.
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(InstanceChannelTest, PathsPreferAnExistingRuntimeFolder) {
  const std::filesystem::path data = dir_ / "data";
  struct Case {
    std::optional<std::string> runtime;
    std::filesystem::path folder;
  };
  // An existing runtime folder is used; a variable that is unset, empty or names a missing folder
  // falls back to the data folder, which need not exist here.
  const Case cases[] = {
      {dir_.string(), dir_},
      {std::nullopt, data},
      {"", data},
      {(dir_ / "missing").string(), data},
  };
  for (const Case& c : cases) {
    ScopedEnv env("XDG_RUNTIME_DIR", c.runtime);
    const InstancePaths paths = instance_paths(data);
    // The streamed text names the failing case, printing "unset" for nullopt.
    EXPECT_EQ(paths.socket, c.folder / "app.kestro.desktop.sock") << c.runtime.value_or("unset");
    EXPECT_EQ(paths.lock, c.folder / "app.kestro.desktop.lock") << c.runtime.value_or("unset");
  }
}

TEST_F(InstanceChannelTest, OnlyOneHolderOfTheLockUntilItLetsGo) {
  const auto lock_file = dir_ / "lock";
  auto first = InstanceLock::try_acquire(lock_file);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(first->has_value());

  auto second = InstanceLock::try_acquire(lock_file);
  ASSERT_TRUE(second) << second.error();
  // A lock held elsewhere is a success carrying no lock, not an error.
  EXPECT_FALSE(second->has_value());

  // Resetting the optional destroys the first lock, which releases it.
  first->reset();
  auto third = InstanceLock::try_acquire(lock_file);
  ASSERT_TRUE(third) << third.error();
  EXPECT_TRUE(third->has_value());
}

TEST_F(InstanceChannelTest, LockInAMissingFolderIsAnError) {
  // try_acquire does not create the folder, so the lock file cannot be opened.
  EXPECT_FALSE(InstanceLock::try_acquire(dir_ / "missing" / "lock"));
}

TEST_F(InstanceChannelTest, RequestReachesTheHandlerAndItsReplyComesBack) {
  const auto socket = dir_ / "s.sock";
  auto server = InstanceServer::start(socket, [](const std::string& request) {
    return "got " + std::to_string(request.size()) + ": " + request;
  });
  ASSERT_TRUE(server) << server.error();

  for (const std::string& request :
       {std::string("hello"), std::string(), std::string(70000, 'x')}) {
    auto reply = send_to_instance(socket, request, 5s);
    ASSERT_TRUE(reply) << reply.error().text;
    EXPECT_EQ(*reply, "got " + std::to_string(request.size()) + ": " + request);
  }
}

TEST_F(InstanceChannelTest, NoServerMeansNoInstance) {
  const auto socket = dir_ / "s.sock";
  auto missing = send_to_instance(socket, "hi", 1s);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, SendFailure::kNoInstance);

  // A socket file left behind by a process that died without removing it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  // Binding creates the socket file; closing it without listening leaves a file that nobody
  // serves, as a holder that died would.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(std::filesystem::exists(socket));

  auto stale = send_to_instance(socket, "hi", 1s);
  ASSERT_FALSE(stale);
  // A file that nobody listens on counts as no instance, not as a failure.
  EXPECT_EQ(stale.error().kind, SendFailure::kNoInstance);

  // The next holder of the lock serves the same path.
  auto server = InstanceServer::start(socket, [](const std::string&) { return "here"; });
  // start removes the stale file before binding, so it succeeds on the same path.
  ASSERT_TRUE(server) << server.error();
  auto reply = send_to_instance(socket, "hi", 5s);
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_EQ(*reply, "here");
}

TEST_F(InstanceChannelTest, SocketIsPrivateWhileServedAndGoneAfter) {
  const auto socket = dir_ / "s.sock";
  {
    auto server = InstanceServer::start(socket, [](const std::string&) { return ""; });
    ASSERT_TRUE(server) << server.error();
    const auto perms = std::filesystem::status(socket).permissions();
    // While the socket is served, group and others have no permission bits on it.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
  }
  // Destroying the server at the end of the block removed the socket file.
  EXPECT_FALSE(std::filesystem::exists(socket));
}

// A connected peer, for tests that play a misbehaving client.
int connect_to(const std::filesystem::path& socket) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  // On failure the descriptor is closed and -1 is returned, which the callers assert against.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST_F(InstanceChannelTest, IdleAndTricklingPeersDoNotHoldUpALaunch) {
  const auto socket = dir_ / "s.sock";
  auto server = InstanceServer::start(socket, [](const std::string&) { return "ok"; });
  ASSERT_TRUE(server) << server.error();

  // Far more idle peers than the listen backlog once was, and one that sends a byte now and
  // then without ever finishing: the hand-over still gets through at once.
  std::vector<int> idle;
  // These 200 connections never send anything and stay open until the reply below has arrived.
  for (int i = 0; i < 200; ++i) {
    const int fd = connect_to(socket);
    ASSERT_GE(fd, 0) << "peer " << i;
    idle.push_back(fd);
  }
  const int trickling = connect_to(socket);
  ASSERT_GE(trickling, 0);
  std::atomic<bool> done = false;
  std::thread trickle([&] {
    while (!done) {
      (void)::send(trickling, "{", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(100ms);
    }
  });

  // Sent while every idle peer and the trickling one are still connected.
  auto reply = send_to_instance(socket, "hi", 5s);
  done = true;
  trickle.join();
  for (int fd : idle) ::close(fd);
  ::close(trickling);
  ASSERT_TRUE(reply) << reply.error().text;
  EXPECT_EQ(*reply, "ok");
}

TEST_F(InstanceChannelTest, RequestsAreAnsweredSideBySideAndAThrowingHandlerEndsNothing) {
  const auto socket = dir_ / "s.sock";
  std::mutex mutex;
  std::condition_variable both_in;
  int inside = 0;
  auto server = InstanceServer::start(socket, [&](const std::string& request) -> std::string {
    // The server closes this connection unanswered, which the client sees as a failure.
    if (request == "throw") throw std::runtime_error("no");
    // Each waits for the other: they only finish when answered at the same time.
    std::unique_lock lock(mutex);
    ++inside;
    both_in.notify_all();
    // The 10 s limit makes a server that answers one request at a time yield "alone" instead of
    // hanging the test; the throwing request never counts in inside.
    if (!both_in.wait_for(lock, 10s, [&] { return inside >= 2; })) return "alone";
    return "together";
  });
  ASSERT_TRUE(server) << server.error();

  auto thrown = send_to_instance(socket, "throw", 5s);
  // After the throw the server still serves the two requests below.
  EXPECT_FALSE(thrown) << "closed unanswered";
  std::optional<Result<std::string, SendError>> first;
  // The two requests come from two threads, and each handler waits for the other, so both read
  // "together" only when their handlers ran side by side.
  std::thread other([&] { first = send_to_instance(socket, "a", 15s); });
  auto second = send_to_instance(socket, "b", 15s);
  other.join();
  ASSERT_TRUE(second) << second.error().text;
  ASSERT_TRUE(*first) << (*first).error().text;
  EXPECT_EQ(*second, "together");
  EXPECT_EQ(**first, "together");
}

TEST_F(InstanceChannelTest, TooLongSocketPathIsAnError) {
  // A 200-character name is longer than sun_path can hold, so the socket can be neither bound nor
  // connected.
  const auto socket = dir_ / std::string(200, 's');
  EXPECT_FALSE(InstanceServer::start(socket, [](const std::string&) { return ""; }));
  auto sent = send_to_instance(socket, "hi", 1s);
  ASSERT_FALSE(sent);
  // An address that cannot be formed is a failure, not a missing instance.
  EXPECT_EQ(sent.error().kind, SendFailure::kFailed);
}

}  // namespace
}  // namespace kestro
