/*
 * Decides at start-up whether this launch becomes the running instance or hands its arguments
 * over. The arguments are encoded once as a launch request and reused for every attempt. A
 * "--quit" launch only tries to send; any other launch lets the lock decide. The lock holder keeps
 * the lock in the claim and starts the server, while any other launch retries the hand-over until
 * its patience runs out. The lock must be taken before the server starts, because
 * InstanceServer::start removes whatever lies at the socket path.
 */
#include "desktop/instance/instance_claim.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "desktop/instance/instance_messages.h"

namespace kestro {

Result<InstanceClaim, std::string> claim_instance(const std::filesystem::path& data_dir,
                                                  const std::vector<std::string>& args,
                                                  InstanceServer::Handler handler,
                                                  std::chrono::milliseconds patience) {
  using namespace std::chrono_literals;
  const InstancePaths paths = instance_paths(data_dir);
  const std::string request = encode_request(LaunchRequest{args});
  InstanceClaim claim;
  // Asked to quit: hand it over when an instance runs, else create nothing at all.
  for (const std::string& arg : args) {
    if (arg != "--quit") continue;
    // Any failure, whether nobody serves or nobody answers, leaves the outcome at kPrimary with
    // neither lock nor server, so the caller ends without creating anything.
    if (send_to_instance(paths.socket, request, 10s)) claim.outcome = ClaimOutcome::kHandedOver;
    return claim;
  }
  std::error_code ec;
  // An error here is ignored: if the folder still does not exist, try_acquire cannot open the lock
  // file, and that error is returned instead.
  std::filesystem::create_directories(paths.lock.parent_path(), ec);
  auto lock = InstanceLock::try_acquire(paths.lock);
  if (!lock) return unexpected(lock.error());
  if (!lock->has_value()) {
    // Running beside the holder would make a second primary on the same data, so this
    // launch only ever hands over.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // Each attempt waits for the time left, but never less than 100 ms or more than 3 s. With 10
      // s of patience, the first attempts get 3 s each; with 40 ms left, the last still gets 100
      // ms, so it may end up to about 100 ms past the deadline.
      auto sent = send_to_instance(paths.socket, request,
                                   std::clamp(left, std::chrono::milliseconds(100), 3000ms));
      if (sent) {
        claim.outcome = ClaimOutcome::kHandedOver;
        return claim;
      }
      // The deadline is checked after the attempt, so at least one attempt is made even with zero
      // patience.
      if (std::chrono::steady_clock::now() >= deadline) {
        std::fprintf(stderr, "KESTRO.: the running instance did not take the hand-over: %s\n",
                     sent.error().text.c_str());
        claim.outcome = ClaimOutcome::kUnanswered;
        return claim;
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  claim.lock = std::move(**lock);
  auto server = InstanceServer::start(paths.socket, std::move(handler));
  // On this return the local claim is destroyed, and the lock moved into it is released with it.
  if (!server) return unexpected(server.error());
  claim.server = std::move(*server);
  return claim;
}

}  // namespace kestro
