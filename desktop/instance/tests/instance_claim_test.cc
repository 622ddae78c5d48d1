/*
 * Tests claim_instance with real locks and sockets. Later launches hand over to a primary until it
 * ends, and a "--quit" with no instance leaves the folder empty. A lock holder that never serves
 * leaves a later launch unanswered once its patience runs out. The fixture points XDG_RUNTIME_DIR
 * at a fresh folder per test and restores the old value afterwards.
 */
#include "desktop/instance/instance_claim.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/instance/instance_messages.h"

namespace kestro {
namespace {

using namespace std::chrono_literals;

// Each test gets its own runtime folder, so the socket and the lock land in it.
class InstanceClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kestro-claim-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The old value is kept in an optional, so TearDown can tell an unset variable from an empty
    // one.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_runtime_ = old;
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    old_runtime_ ? ::setenv("XDG_RUNTIME_DIR", old_runtime_->c_str(), 1)
                 : ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(dir_);
  }

  // A primary whose handler keeps the launch arguments it is handed.
  InstanceClaim claim_primary() {
    // Handlers run on server threads, so launch arguments are recorded under mutex_; every request
    // gets an ok reply.
    auto claim = claim_instance(dir_, {}, [this](const std::string& text) {
      auto request = decode_request(text);
      if (request && std::holds_alternative<LaunchRequest>(*request)) {
        std::lock_guard lock(mutex_);
        handed_.push_back(std::get<LaunchRequest>(*request).args);
      }
      return encode_reply(InstanceReply{true, "{}", {}});
    });
    EXPECT_TRUE(claim) << (claim ? "" : claim.error());
    EXPECT_EQ(claim->outcome, ClaimOutcome::kPrimary);
    EXPECT_TRUE(claim->lock && claim->server) << "a primary holds the lock and the socket";
    return std::move(claim).value();
  }
  // Returns a copy taken under the lock, so the test compares it while handler threads may still
  // write.
  std::vector<std::vector<std::string>> handed() {
    std::lock_guard lock(mutex_);
    return handed_;
  }

  std::filesystem::path dir_;
  std::optional<std::string> old_runtime_;
  std::mutex mutex_;
  std::vector<std::vector<std::string>> handed_;
};

InstanceServer::Handler never_called() {
  return [](const std::string&) -> std::string {
    // Given to launches that must never become primary; any call fails the test.
    ADD_FAILURE() << "only a primary serves";
    return {};
  };
}

TEST_F(InstanceClaimTest, LaterLaunchesHandTheirArgumentsToThePrimaryUntilItEnds) {
  {
    InstanceClaim primary = claim_primary();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--show", "today"}, std::vector<std::string>{"--quit"}}) {
      auto later = claim_instance(dir_, args, never_called());
      ASSERT_TRUE(later) << later.error();
      EXPECT_EQ(later->outcome, ClaimOutcome::kHandedOver);
      EXPECT_FALSE(later->lock || later->server);
    }
    // The order is fixed because each claim waits for its reply, which comes only after the
    // handler has recorded the arguments.
    EXPECT_EQ(handed(), (std::vector<std::vector<std::string>>{{"--show", "today"}, {"--quit"}}));
  }
  // The primary ended: the next launch is the instance.
  claim_primary();
}

TEST_F(InstanceClaimTest, QuitWithNoInstanceCreatesNothing) {
  auto claim = claim_instance(dir_, {"--quit"}, never_called());
  ASSERT_TRUE(claim) << claim.error();
  EXPECT_EQ(claim->outcome, ClaimOutcome::kPrimary);
  EXPECT_FALSE(claim->lock || claim->server);
  // Neither the lock file nor the socket was created in the runtime folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(InstanceClaimTest, HolderThatNeverAnswersLeavesTheLaunchUnansweredAfterItsPatience) {
  const InstancePaths paths = instance_paths(dir_);
  // The test holds the lock but starts no server, playing an instance that never answers.
  auto holder = InstanceLock::try_acquire(paths.lock);
  ASSERT_TRUE(holder && holder->has_value());
  const auto start = std::chrono::steady_clock::now();
  auto claim = claim_instance(dir_, {"--show"}, never_called(), 300ms);
  ASSERT_TRUE(claim) << claim.error();
  EXPECT_EQ(claim->outcome, ClaimOutcome::kUnanswered);
  EXPECT_FALSE(claim->lock || claim->server) << "never a second primary beside the holder";
  // The launch kept retrying until its 300 ms patience ran out before it gave up.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "it kept trying meanwhile";
}

}  // namespace
}  // namespace kestro
