#include "desktop/state/placement.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

constexpr const char* kSizes =
    R"("micro_width":300,"daily_width":364.5,"micro_height":120,"daily_height":560)";

std::string stored(const std::string& members) {
  return "{" + members + "," + kSizes + "}";
}

TEST(PlacementJson, RoundTripsAndLeavesOutAnUnplacedFloat) {
  FloatPlacement placed;
  placed.x = -1200;
  placed.y = 40;
  placed.mode = "daily";
  placed.daily_width = 364.5;
  EXPECT_EQ(placement_from_json(placement_to_json(placed)), placed);

  auto unplaced = placement_from_json(stored(R"("x":null,"mode":"micro")"));
  ASSERT_TRUE(unplaced);
  EXPECT_FALSE(unplaced->x);
  EXPECT_FALSE(unplaced->y);
  EXPECT_EQ(unplaced->micro_width, 300);
}

TEST(PlacementJson, AnythingWeDidNotWriteIsUnreadable) {
  const std::string cases[] = {
      "not json",
      "[]",
      stored(R"("x":1)"),                          // no mode
      stored(R"("x":1.5,"mode":"micro")"),         // fractional pixel
      stored(R"("x":2147483648,"mode":"micro")"),  // past the 32-bit range
      stored(R"("y":"40","mode":"micro")"),        // a coordinate as text
      R"({"mode":"micro","micro_width":"wide"})",  // a size as text, the rest missing
      stored(R"("mode":"micro","mode":"daily")"),  // a member given twice
  };
  for (const std::string& text : cases) EXPECT_FALSE(placement_from_json(text)) << text;
}

}  // namespace
}  // namespace kestro
