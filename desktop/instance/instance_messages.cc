/*
 * Turns the three request kinds and the replies into single-line JSON and back, and answers a
 * request text by dispatching it to the program's handlers. encode_request and decode_request
 * mirror each other member for member, as do encode_reply and decode_reply. answer_request chains
 * decode_request, one handler call and encode_reply, so every request text yields exactly one
 * reply text.
 */
#include "desktop/instance/instance_messages.h"

#include "core/util/json.h"
#include "core/util/json_reader.h"

namespace kestro {
namespace {

// Lets std::visit choose one lambda per variant alternative through overload resolution; the
// deduction guide below builds it from lambdas without naming their types.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Texts from the command line or the peer may hold bytes that are not UTF-8; they are
// replaced rather than thrown on (the library throws by default).
std::string dump(const Json& value) {
  // An indent of -1 gives compact output without newlines, and false writes non-ASCII bytes as
  // they are instead of escaping them.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string encode_request(const InstanceRequest& request) {
  return std::visit(
      Overloaded{
          [](const LaunchRequest& launch) {
            return dump(Json{{"launch", launch.args}});
          },
          [](const CallRequest& call) {
            return dump(Json{
                {"call",
                 {{"window", call.window}, {"command", call.command}, {"args", call.args_json}}}});
          },
          [](const ChangedRequest& changed) {
            return dump(Json{{"changed", changed.events}});
          },
      },
      request);
}

Result<InstanceRequest, std::string> decode_request(std::string_view text) {
  KESTRO_ASSIGN_OR_RETURN(const Json value, parse_json_strict(text));
  KESTRO_ASSIGN_OR_RETURN(const JsonObjectReader request, JsonObjectReader::open(value));
  // This is checked after the object was opened, so a non-object fails there first. An empty
  // object or one with extra members is refused, which also guarantees that the member read for an
  // unknown request exists.
  if (value.size() != 1) return unexpected(std::string("a request has exactly one member"));
  // The members are tried in a fixed order, but with exactly one member present at most one of
  // them can match.
  if (request.find("launch")) {
    KESTRO_ASSIGN_OR_RETURN(auto args, request.required<std::vector<std::string>>("launch"));
    return InstanceRequest(LaunchRequest{std::move(args)});
  }
  if (request.find("changed")) {
    KESTRO_ASSIGN_OR_RETURN(auto events, request.required<std::vector<std::string>>("changed"));
    return InstanceRequest(ChangedRequest{std::move(events)});
  }
  if (const Json* call = request.find("call")) {
    auto fields = JsonObjectReader::open(*call);
    // The reader's message is prefixed with the member it concerns, so a malformed nested object
    // is told apart from a malformed top level.
    if (!fields) return unexpected("member \"call\": " + fields.error());
    CallRequest out;
    KESTRO_ASSIGN_OR_RETURN(out.window, fields->required<std::string>("window"));
    KESTRO_ASSIGN_OR_RETURN(out.command, fields->required<std::string>("command"));
    // "args" must be a JSON string holding the argument object's text, not the object itself.
    KESTRO_ASSIGN_OR_RETURN(out.args_json, fields->required<std::string>("args"));
    return InstanceRequest(std::move(out));
  }
  // The size is exactly 1 here, so begin() is the one member whose key matched none of the three.
  return unexpected("unknown request " + value.begin().key());
}

std::string answer_request(std::string_view text, const RequestHandlers& handlers) {
  try {
    auto request = decode_request(text);
    if (!request) return encode_reply({false, {}, "unreadable request: " + request.error()});
    // A launch is answered ok with the JSON text null, even when no launch handler is set.
    if (auto* launch = std::get_if<LaunchRequest>(&*request)) {
      if (handlers.launch) handlers.launch(launch->args);
      return encode_reply({true, "null", {}});
    }
    if (auto* changed = std::get_if<ChangedRequest>(&*request)) {
      if (handlers.changed) {
        // A returned reason refuses the events; an empty optional, or no handler at all, accepts
        // them.
        if (auto refused = handlers.changed(changed->events)) {
          return encode_reply({false, {}, *refused});
        }
      }
      return encode_reply({true, "null", {}});
    }
    // By elimination the request is a CallRequest; without a call handler it is refused in the
    // reply.
    if (!handlers.call) return encode_reply({false, {}, "the desktop program is not ready"});
    return encode_reply(handlers.call(std::get<CallRequest>(*request)));
  } catch (const std::exception& e) {
    return encode_reply({false, {}, std::string("internal error: ") + e.what()});
  } catch (...) {
    return encode_reply({false, {}, "internal error"});
  }
}

std::string encode_reply(const InstanceReply& reply) {
  // Only the member that matches ok is written; the other text field is left out of the JSON.
  if (reply.ok) return dump(Json{{"ok", true}, {"json", reply.json}});
  return dump(Json{{"ok", false}, {"error", reply.error}});
}

Result<InstanceReply, std::string> decode_reply(std::string_view text) {
  KESTRO_ASSIGN_OR_RETURN(const Json value, parse_json_strict(text));
  KESTRO_ASSIGN_OR_RETURN(const JsonObjectReader object, JsonObjectReader::open(value));
  InstanceReply reply;
  KESTRO_ASSIGN_OR_RETURN(reply.ok, object.required<bool>("ok"));
  // Which member is required depends on ok, mirroring encode_reply; the other member is neither
  // read nor demanded.
  KESTRO_ASSIGN_OR_RETURN(std::string text_of,
                          object.required<std::string>(reply.ok ? "json" : "error"));
  (reply.ok ? reply.json : reply.error) = std::move(text_of);
  return reply;
}

}  // namespace kestro
