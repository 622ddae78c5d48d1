// What travels over the single-instance channel, as one JSON object per request and reply:
//   {"launch": [args...]}                              a second launch hands over its arguments
//   {"call": {"window": W, "command": C, "args": A}}   a desktop command from kestro-cli
//   {"changed": [event names...]}                      the terminal changed the data
// Replies: {"ok": true, "json": TEXT} or {"ok": false, "error": TEXT}.
// Pure functions; any thread; none of them throws, whatever bytes they are given. The member names
// are a contract between program versions that may run side by side (a new kestro-cli talking to an
// older kestro): never rename them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/util/result.h"

namespace kestro {

struct LaunchRequest {
  std::vector<std::string> args;
  bool operator==(const LaunchRequest&) const = default;
};
struct CallRequest {
  std::string window;
  std::string command;
  std::string args_json;  // the argument object as JSON text
  bool operator==(const CallRequest&) const = default;
};
struct ChangedRequest {
  std::vector<std::string> events;
  bool operator==(const ChangedRequest&) const = default;
};
using InstanceRequest = std::variant<LaunchRequest, CallRequest, ChangedRequest>;

std::string encode_request(const InstanceRequest& request);
// Fails with a description when the text is no request of a known kind.
Result<InstanceRequest, std::string> decode_request(std::string_view text);

struct InstanceReply {
  bool ok = false;
  std::string json;   // on success: the result as JSON text
  std::string error;  // on failure
  bool operator==(const InstanceReply&) const = default;
};
std::string encode_reply(const InstanceReply& reply);
// Fails with a description when the text is no reply.
Result<InstanceReply, std::string> decode_reply(std::string_view text);

}  // namespace kestro

namespace kestro {

// What the running program does with each kind of request. Each may run on any thread.
struct RequestHandlers {
  std::function<void(const std::vector<std::string>& args)> launch;
  // Fails with the reason when the events are not ones the terminal may announce.
  std::function<std::optional<std::string>(const std::vector<std::string>& events)> changed;
  std::function<InstanceReply(const CallRequest& call)> call;
};

// The reply text to request `text`: a request that cannot be read, or whose handler throws,
// is refused in the reply; nothing the peer sends escapes as an exception.
std::string answer_request(std::string_view text, const RequestHandlers& handlers);

}  // namespace kestro
