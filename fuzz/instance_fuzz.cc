// libFuzzer target: whatever bytes a peer of the single-instance socket sends, answered as the
// running program answers them. Traps when an answer is not a reply that reads, when a request
// that was read does not survive its own round trip, or (by escaping as an exception, which
// ends the fuzzer) when anything throws: on the socket's threads that would end the program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/instance/instance_messages.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace kestro;
using kestro::fuzz::check;

const RequestHandlers& program_handlers() {
  static const RequestHandlers kHandlers = [] {
    RequestHandlers h;
    h.launch = [](const std::vector<std::string>&) {};
    h.changed = [](const std::vector<std::string>& events) -> std::optional<std::string> {
      for (const std::string& event : events) {
        if (event != "kestro://data-changed") return "unknown event " + event;
      }
      return std::nullopt;
    };
    // Echoes the peer's texts back, as a command's error or result may.
    h.call = [](const CallRequest& call) -> InstanceReply {
      if (call.window == "main") return {true, call.args_json, {}};
      return {false, {}, call.command + " " + call.args_json};
    };
    return h;
  }();
  return kHandlers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto reply = decode_reply(answer_request(text, program_handlers()));
  check(reply.has_value());

  if (auto request = decode_request(text)) {
    auto again = decode_request(encode_request(*request));
    check(again.has_value() && *again == *request);
  }
  (void)decode_reply(text);
  return 0;
}
