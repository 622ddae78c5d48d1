/*
 * Encodes and decodes the single-instance channel's JSON messages. A request is an object with
 * exactly one member: "launch" or "changed", each an array of texts, or "call", an object with the
 * texts window, command and args, each mapped to the matching InstanceRequest alternative. A reply
 * is an object with a boolean "ok" plus "json" when it is true or "error" when it is false.
 * Decoding parses strictly and returns the first problem found as text instead of a value.
 */
#include "desktop/program/instance_messages.h"

#include "core/util/json.h"

namespace kestro {
namespace {

// Merges the lambdas' call operators so std::visit picks the one taking the active alternative.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// The deduction guide lets Overloaded{...} take its base types from the lambdas given.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// An empty array gives an empty list; one non-text item rejects the whole list with the same
// message as a non-array.
Result<std::vector<std::string>, std::string> text_list(const Json& value, const char* name) {
  if (!value.is_array()) return unexpected(std::string(name) + " must be an array of texts");
  std::vector<std::string> out;
  for (const Json& item : value) {
    if (!item.is_string()) return unexpected(std::string(name) + " must be an array of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

Result<std::string, std::string> text_member(const Json& object, const char* name) {
  auto it = object.find(name);
  // A missing member and a non-text one give the same error.
  if (it == object.end() || !it->is_string()) {
    return unexpected(std::string(name) + " must be a text");
  }
  return it->get<std::string>();
}

}  // namespace

std::string encode_request(const InstanceRequest& request) {
  return std::visit(
      Overloaded{
          [](const LaunchRequest& launch) {
            return Json{{"launch", launch.args}}.dump();
          },
          [](const CallRequest& call) {
            // args_json goes in as a JSON string, not as nested JSON, and decode_request reads it
            // back as text.
            return Json{
                {"call",
                 {{"window", call.window}, {"command", call.command}, {"args", call.args_json}}}}
                .dump();
          },
          [](const ChangedRequest& changed) {
            return Json{{"changed", changed.events}}.dump();
          },
      },
      request);
}

Result<InstanceRequest, std::string> decode_request(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return unexpected(parsed.error());
  const Json& value = *parsed;
  // The size check rejects objects with several members, such as {"launch":[],"call":{}}, so only
  // one branch below can match.
  if (!value.is_object() || value.size() != 1) {
    return unexpected(std::string("a request is an object with one member"));
  }
  if (auto launch = value.find("launch"); launch != value.end()) {
    auto args = text_list(*launch, "launch");
    if (!args) return unexpected(args.error());
    return InstanceRequest(LaunchRequest{std::move(*args)});
  }
  if (auto changed = value.find("changed"); changed != value.end()) {
    auto events = text_list(*changed, "changed");
    if (!events) return unexpected(events.error());
    return InstanceRequest(ChangedRequest{std::move(*events)});
  }
  if (auto call = value.find("call"); call != value.end()) {
    if (!call->is_object()) return unexpected(std::string("call must be an object"));
    auto window = text_member(*call, "window");
    if (!window) return unexpected(window.error());
    auto command = text_member(*call, "command");
    if (!command) return unexpected(command.error());
    auto args = text_member(*call, "args");
    if (!args) return unexpected(args.error());
    return InstanceRequest(CallRequest{std::move(*window), std::move(*command), std::move(*args)});
  }
  // Reached only with a single member that is none of the three, so begin() is that member:
  // {"quit":1} gives "unknown request quit".
  return unexpected("unknown request " + value.begin().key());
}

std::string encode_reply(const InstanceReply& reply) {
  // A success reply carries no error member and a failure reply no json member.
  if (reply.ok) return Json{{"ok", true}, {"json", reply.json}}.dump();
  return Json{{"ok", false}, {"error", reply.error}}.dump();
}

Result<InstanceReply, std::string> decode_reply(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return unexpected(parsed.error());
  const Json& value = *parsed;
  // find is called only on an object; anything else goes straight to the error below.
  auto ok = value.is_object() ? value.find("ok") : value.end();
  if (!value.is_object() || ok == value.end() || !ok->is_boolean()) {
    return unexpected(std::string("a reply is an object with ok"));
  }
  InstanceReply reply;
  reply.ok = ok->get<bool>();
  // Only the member that ok selects is required; the other, when present, is ignored.
  auto text_of = text_member(value, reply.ok ? "json" : "error");
  if (!text_of) return unexpected(text_of.error());
  (reply.ok ? reply.json : reply.error) = std::move(*text_of);
  return reply;
}

}  // namespace kestro
