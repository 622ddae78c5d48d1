/*
 * Checks that encode_request and decode_request undo each other, that malformed request or reply
 * JSON is refused, and that answer_request turns any input into a reply decode_reply can read.
 * RequestHandlers holds one callback per request kind. answer_request decodes the text, runs the
 * matching callback and encodes the outcome as an InstanceReply.
 */
#include "desktop/instance/instance_messages.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestro {
namespace {

TEST(InstanceMessages, RequestsSurviveTheRoundTrip) {
  // Covers an empty argument list and non-ASCII text with embedded quotes, which the encoder must
  // escape.
  const InstanceRequest requests[] = {
      LaunchRequest{},
      LaunchRequest{{"--quit", "--autostart", "ünïcode \"quoted\""}},
      CallRequest{"float", "float_set_mode", R"({"mode":"daily"})"},
      ChangedRequest{{"kestro://data-changed", "kestro://settings-changed"}},
  };
  for (const InstanceRequest& request : requests) {
    const std::string text = encode_request(request);
    auto decoded = decode_request(text);
    ASSERT_TRUE(decoded) << text << ": " << decoded.error();
    EXPECT_EQ(*decoded, request) << text;
  }
}

TEST(InstanceMessages, MalformedRequestsAreRefused) {
  // Each is refused for its own reason: not an object, no known key, a wrong value type, two kinds
  // at once, args missing or given as an object, an unknown key, a repeated key.
  const char* texts[] = {
      "",
      "[]",
      "{}",
      R"({"launch":"--quit"})",
      R"({"launch":[1]})",
      R"({"launch":[],"changed":[]})",
      R"({"call":{"window":"main","command":"open_main"}})",
      R"({"call":{"window":"main","command":"open_main","args":{}}})",
      R"({"shutdown":true})",
      R"({"launch":[],"launch":["--quit"]})",
  };
  for (const char* text : texts) EXPECT_FALSE(decode_request(text)) << text;
}

TEST(InstanceMessages, RepliesSurviveTheRoundTripAndMalformedOnesAreRefused) {
  const InstanceReply replies[] = {{true, "null", ""}, {true, R"({"a":1})", ""}, {false, "", "no"}};
  for (const InstanceReply& reply : replies) {
    auto decoded = decode_reply(encode_reply(reply));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, reply);
  }
  // An ok reply needs its result and a failed one its error, so bare ok objects are refused.
  for (const char* text : {"", "null", R"({"ok":"yes"})", R"({"ok":true})", R"({"ok":false})"}) {
    EXPECT_FALSE(decode_reply(text)) << text;
  }
}

TEST(InstanceMessages, HostileRequestsAreRefusedInAReplyThatReads) {
  std::string random(4096, '\0');
  unsigned state = 7;
  // The fixed seed gives the same pseudo-random bytes on every run.
  for (char& c : random) c = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  // The last text keeps its NUL byte because the length, 18, covers the whole literal.
  const std::string texts[] = {
      "\xff",
      random,
      "{\"launch\":[\"\xff\"]}",
      "{\"call\":{\"window\":\"main\",\"command\":\"\xc3\",\"args\":\"{}\"}}",
      "{\"unknown\xfe\":1}",
      std::string("{\"launch\":[\"a\0b\"]}", 18),
  };
  RequestHandlers handlers;
  int launched = 0;
  handlers.launch = [&](const std::vector<std::string>&) { ++launched; };
  for (const std::string& text : texts) {
    // decode_reply must succeed, so even bytes that are not JSON get a readable refusal with a
    // non-empty error.
    auto reply = decode_reply(answer_request(text, handlers));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_FALSE(reply->ok);
    EXPECT_FALSE(reply->error.empty());
  }
  // None of these texts may reach the launch handler.
  EXPECT_EQ(launched, 0);
}

TEST(InstanceMessages, EachRequestReachesItsHandlerAndAThrowingOneIsRefused) {
  RequestHandlers handlers;
  std::vector<std::string> seen;
  handlers.launch = [&](const std::vector<std::string>& args) { seen.push_back(args.at(0)); };
  handlers.changed = [&](const std::vector<std::string>& events) -> std::optional<std::string> {
    if (events.empty()) return "no events";
    seen.push_back(events[0]);
    return std::nullopt;
  };
  handlers.call = [&](const CallRequest& call) -> InstanceReply {
    if (call.command == "throw") throw std::runtime_error("broken");
    return {true, "\"" + call.command + "\"", {}};
  };
  // A string from the changed handler becomes the refusal text, and an exception from the call
  // handler becomes "internal error: " plus its what() text.
  const std::pair<InstanceRequest, InstanceReply> cases[] = {
      {LaunchRequest{{"--quit"}}, {true, "null", {}}},
      {ChangedRequest{{"kestro://data-changed"}}, {true, "null", {}}},
      {ChangedRequest{}, {false, {}, "no events"}},
      {CallRequest{"main", "get_today", "{}"}, {true, "\"get_today\"", {}}},
      {CallRequest{"main", "throw", "{}"}, {false, {}, "internal error: broken"}},
  };
  for (const auto& [request, expected] : cases) {
    auto reply = decode_reply(answer_request(encode_request(request), handlers));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(*reply, expected) << encode_request(request);
  }
  // The empty ChangedRequest returns before pushing and the call handler records nothing, so only
  // two entries appear.
  EXPECT_EQ(seen, (std::vector<std::string>{"--quit", "kestro://data-changed"}));
  // Arguments that are not UTF-8 (a file name on the command line) still travel.
  EXPECT_TRUE(decode_request(encode_request(LaunchRequest{{"\xff"}})));
}

}  // namespace
}  // namespace kestro
