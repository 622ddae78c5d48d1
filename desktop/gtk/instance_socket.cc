// GtkPlatform's end of the single-instance socket: claiming the instance at start-up and
// answering later launches and kestro-cli.
#include <optional>
#include <string>
#include <vector>

#include "desktop/gtk/gtk_platform.h"
#include "desktop/instance/instance_claim.h"
#include "desktop/instance/instance_messages.h"

namespace kestro::gtk {

// Swapped under forwarded_mutex_, the same lock the call handler holds for a whole forwarded
// command, so a new handler, or run()'s clearing to null, waits until a command in progress
// returns.
void GtkPlatform::set_forwarded_calls(ForwardedCall call) {
  std::lock_guard lock(forwarded_mutex_);
  forwarded_ = std::move(call);
}

// On failure the error is passed back and neither lock nor server is stored. Otherwise both stay
// in members for the platform's lifetime, so the claim holds and later requests reach
// handle_request until the destructor resets the server.
Result<InstanceRole, std::string> GtkPlatform::claim_instance(
    const std::vector<std::string>& args) {
  auto claim = kestro::claim_instance(
      options_.data_dir, args, [this](const std::string& text) { return handle_request(text); });
  if (!claim) return unexpected(claim.error());
  instance_lock_ = std::move(claim->lock);
  instance_server_ = std::move(claim->server);
  switch (claim->outcome) {
    case ClaimOutcome::kPrimary:
      return InstanceRole::kPrimary;
    case ClaimOutcome::kHandedOver:
      return InstanceRole::kHandedOver;
    case ClaimOutcome::kUnanswered:
      return InstanceRole::kUnanswered;
  }
  // Reached only for an outcome value outside the three cases.
  return InstanceRole::kUnanswered;
}

std::string GtkPlatform::handle_request(const std::string& text) {
  RequestHandlers handlers;
  // Queued on the loop thread without waiting, so the listener is read and second_launch is called
  // there, not on the socket's thread.
  handlers.launch = [this](const std::vector<std::string>& args) {
    MainThread::post([this, args] {
      if (listener_) listener_->second_launch(args);
    });
  };
  handlers.changed = [this](const std::vector<std::string>& events) -> std::optional<std::string> {
    for (const std::string& event : events) {
      if (event != "kestro://data-changed" && event != "kestro://settings-changed") {
        return "unknown event " + event;
      }
    }
    for (const std::string& event : events) broadcast_event(event);
    return std::nullopt;
  };
  // A false result turns the answer text into the reply's error text, and an empty answer is sent.
  // With no handler set (before set_forwarded_calls, or after run() ends) the command is refused.
  handlers.call = [this](const CallRequest& call) -> InstanceReply {
    std::lock_guard lock(forwarded_mutex_);
    if (!forwarded_) return {false, {}, "the desktop program is not ready"};
    auto [ok, answer] = forwarded_(call.window, call.command, call.args_json);
    return ok ? InstanceReply{true, std::move(answer), {}}
              : InstanceReply{false, {}, std::move(answer)};
  };
  return answer_request(text, handlers);
}

}  // namespace kestro::gtk
