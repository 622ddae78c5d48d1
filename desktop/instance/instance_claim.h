// Claiming the running instance at start-up: the first launch takes the lock and serves the
// socket for its whole life; a later launch hands its arguments over to the one that runs.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/util/result.h"
#include "desktop/instance/instance_channel.h"

namespace kestro {

// How long a launch keeps trying to reach an instance that holds the lock but does not answer.
inline constexpr std::chrono::milliseconds kHandOverPatience{10000};

enum class ClaimOutcome {
  kPrimary,     // this launch is the instance
  kHandedOver,  // the running instance took the arguments
  kUnanswered,  // an instance holds the lock but did not take them in time
};

// What a claim leaves: a primary holds the lock and the server until it ends; the others
// hold nothing.
struct InstanceClaim {
  ClaimOutcome outcome = ClaimOutcome::kPrimary;
  std::optional<InstanceLock> lock;
  std::unique_ptr<InstanceServer> server;
};

// Claims the instance for the data in `data_dir`, sending `args` as a launch request to one
// that runs. With "--quit" among `args` nothing is created: the request goes to a running
// instance, and without one the launch is primary holding neither lock nor socket. Another
// process holding the lock is the instance even while it does not answer (starting, or busy
// for a moment), so the hand-over is retried for `patience` before giving up. Fails when the
// lock file or the socket cannot be made.
Result<InstanceClaim, std::string> claim_instance(
    const std::filesystem::path& data_dir, const std::vector<std::string>& args,
    InstanceServer::Handler handler, std::chrono::milliseconds patience = kHandOverPatience);

}  // namespace kestro
