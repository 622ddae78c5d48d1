#include "desktop/instance/instance_messages.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

TEST(InstanceMessages, RequestsSurviveTheRoundTrip) {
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
  for (const char* text : {"", "null", R"({"ok":"yes"})", R"({"ok":true})", R"({"ok":false})"}) {
    EXPECT_FALSE(decode_reply(text)) << text;
  }
}

}  // namespace
}  // namespace kestro
