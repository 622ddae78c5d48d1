// GtkPlatform's end of the single-instance socket: claiming the instance at start-up and
// answering later launches and kestro-cli.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "desktop/gtk/gtk_platform.h"
#include "desktop/instance/instance_messages.h"

namespace kestro::gtk {

namespace {

// How long a launch keeps trying to reach an instance that holds the lock but does not answer.
constexpr std::chrono::milliseconds kHandOverPatience{10000};

}  // namespace

void GtkPlatform::set_forwarded_calls(ForwardedCall call) {
  std::lock_guard lock(forwarded_mutex_);
  forwarded_ = std::move(call);
}

Result<InstanceRole, std::string> GtkPlatform::claim_instance(
    const std::vector<std::string>& args) {
  using namespace std::chrono_literals;
  const InstancePaths paths = instance_paths(options_.data_dir);
  const std::string request = encode_request(LaunchRequest{args});
  // Asked to quit: hand it over when an instance runs, else create nothing at all.
  for (const std::string& arg : args) {
    if (arg != "--quit") continue;
    if (send_to_instance(paths.socket, request, 10s)) return InstanceRole::kHandedOver;
    return InstanceRole::kPrimary;
  }
  std::error_code ec;
  std::filesystem::create_directories(paths.lock.parent_path(), ec);
  auto lock = InstanceLock::try_acquire(paths.lock);
  if (!lock) return unexpected(lock.error());
  if (!lock->has_value()) {
    // Another process holds the lock, so it is the instance, even when it does not answer:
    // it may still be starting (not listening yet) or be busy for a moment. Running beside
    // it would make a second primary on the same data, so this launch only ever hands over.
    const auto deadline = std::chrono::steady_clock::now() + kHandOverPatience;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      auto sent = send_to_instance(paths.socket, request,
                                   std::clamp(left, std::chrono::milliseconds(100), 3000ms));
      if (sent) return InstanceRole::kHandedOver;
      if (std::chrono::steady_clock::now() >= deadline) {
        std::fprintf(stderr, "KESTRO.: the running instance did not take the hand-over: %s\n",
                     sent.error().text.c_str());
        return InstanceRole::kUnanswered;
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  instance_lock_ = std::move(**lock);
  auto server = InstanceServer::start(
      paths.socket, [this](const std::string& text) { return handle_request(text); });
  if (!server) return unexpected(server.error());
  instance_server_ = std::move(*server);
  return InstanceRole::kPrimary;
}

std::string GtkPlatform::handle_request(const std::string& text) {
  RequestHandlers handlers;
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
