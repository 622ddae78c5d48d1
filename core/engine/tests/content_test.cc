/*
 * Pins the bundled content catalogue. The loaded good-deed and health lists must match exactly.
 * The embedded JSON must keep its member order, its comment text and its activities list. Because
 * the lists are compared whole, any reordering, removal or addition fails until the expected
 * values are changed to match.
 */
#include "core/engine/content.h"

#include <gtest/gtest.h>

#include "core/util/json.h"

namespace kestro {
namespace {

// Both clients rotate through these lists by day number, so order and ids are fixed.
TEST(ContentCatalogue, ListsHoldTheSharedIdsInRotationOrder) {
  ContentCatalogue content = load_content_catalogue();
  // The comparison is exact and ordered, so appending a new id also needs this list extended at
  // its end.
  EXPECT_EQ(content.good, (std::vector<std::string>{
                              "thank", "family", "reply", "listen", "shared_space", "compliment",
                              "help_close", "neighbour", "apologize", "local", "give_away",
                              "patient", "assist", "litter", "recommend", "let_ahead"}));
  EXPECT_EQ(content.health, (std::vector<std::string>{"water", "outside", "stretch", "shoulders",
                                                      "eyes", "bedtime"}));
}

TEST(ContentCatalogue, EmbeddedTextKeepsItsCommentAndMemberOrder) {
  // OrderedJson keeps members in the order they appear in the text. The member-order check below
  // depends on that.
  OrderedJson root = OrderedJson::parse(kBundledContent);
  std::vector<std::string> members;
  for (const auto& [key, value] : root.items()) members.push_back(key);
  // "$comment" is expected first, ahead of the data lists.
  EXPECT_EQ(members, (std::vector<std::string>{"$comment", "good", "health", "activities"}));
  EXPECT_EQ(root["$comment"],
            "Order is part of the cross-platform contract: both clients rotate through these "
            "lists by epoch day, so the same date suggests the same action on every device. Only "
            "append to the end of a list. Text lives in shared/i18n under good.<id> and "
            "health.<id>.");
  EXPECT_EQ(root["activities"],
            (OrderedJson{"walk", "run", "cycle", "gym", "home", "stretch_session"}));
}

}  // namespace
}  // namespace kestro
