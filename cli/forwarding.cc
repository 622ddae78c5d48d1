/*
 * Lets a terminal process reach the desktop program, but only when both use the same data folder
 * after both paths go through weakly_canonical. forward_to_desktop sends one encoded call over the
 * instance socket and turns the encoded answer into a Reply. tell_desktop_changed sends a
 * best-effort change notice, and keep_desktop_away probes the instance lock and keeps it when it
 * is free.
 */
#include "cli/forwarding.h"

#include <algorithm>
#include <chrono>

#include "core/store/store.h"
#include "desktop/instance/instance_channel.h"
#include "desktop/instance/instance_messages.h"
#include "desktop/state/events.h"

namespace kestro::cli {
namespace {

using namespace std::chrono_literals;

// Bound on the wait for a forwarded command's answer; the change notice waits far less, since its
// outcome is ignored.
constexpr auto kCallWait = 25s;
constexpr auto kChangedWait = 2s;

// The desktop program always works on the default data folder; a terminal working elsewhere
// has no program to talk to (the socket is per user, not per folder).
bool same_folder_as_desktop(const std::filesystem::path& data_dir) {
  // If either path fails to resolve, the folders count as different, so nothing is sent to the
  // desktop.
  std::error_code ec;
  const auto ours = std::filesystem::weakly_canonical(data_dir, ec);
  if (ec) return false;
  const auto desktop = std::filesystem::weakly_canonical(default_data_dir(), ec);
  return !ec && ours == desktop;
}

}  // namespace

std::optional<Reply> forward_to_desktop(const std::filesystem::path& data_dir,
                                        const std::string& window, const std::string& command,
                                        const std::string& args_json) {
  if (!same_folder_as_desktop(data_dir)) return std::nullopt;
  const InstancePaths paths = instance_paths(data_dir);
  auto sent = send_to_instance(
      paths.socket,
      encode_request(CallRequest{window, command, args_json.empty() ? "{}" : args_json}),
      kCallWait);
  if (!sent) {
    // No listener is not an error: nullopt lets the caller refuse the command itself. Any other
    // send failure becomes a failed reply that carries its text.
    if (sent.error().kind == SendFailure::kNoInstance) return std::nullopt;
    return Reply::failure(sent.error().text);
  }
  auto reply = decode_reply(*sent);
  if (!reply) return Reply::failure("the desktop program answered unreadably: " + reply.error());
  return reply->ok ? Reply::success(reply->json) : Reply::failure(reply->error);
}

DesktopAway keep_desktop_away(const std::filesystem::path& data_dir) {
  DesktopAway away;
  if (!same_folder_as_desktop(data_dir)) return away;
  // A lock file that cannot be opened means no program could hold it either.
  auto lock = InstanceLock::try_acquire(instance_paths(data_dir).lock);
  if (!lock) return away;
  // An empty optional means another process holds the lock, so the desktop is running. A lock
  // taken here stays held in `away`, blocking the desktop's start until the caller drops it.
  away.running = !lock->has_value();
  if (lock->has_value()) away.held = std::move(**lock);
  return away;
}

void tell_desktop_changed(const std::filesystem::path& data_dir,
                          const std::vector<std::string>& events) {
  std::vector<std::string> changed;
  for (const std::string& event : events) {
    const bool refreshes = event == kEventDataChanged || event == kEventSettingsChanged;
    // Keeps only the two refresh events, each once, in the order first seen.
    if (refreshes && std::find(changed.begin(), changed.end(), event) == changed.end()) {
      changed.push_back(event);
    }
  }
  if (changed.empty() || !same_folder_as_desktop(data_dir)) return;
  (void)send_to_instance(instance_paths(data_dir).socket,
                         encode_request(ChangedRequest{std::move(changed)}), kChangedWait);
}

}  // namespace kestro::cli
