// The store's change generation, with the data folder watched and without a watch: it stays
// put while nothing is written and moves for a write through this connection and for one by
// another connection (as kestro-cli's process would write), also when several looks pass in
// between. Invariant defended: no write goes unseen by the next look.
#include "desktop/background/store_watch.h"

#include <gtest/gtest.h>

#include "core/testing/test_store.h"

namespace kestro {
namespace {

using testing::TempDir;

TEST(StoreWatchTest, GenerationMovesExactlyWhenSomeoneWrote) {
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched folder" : "no watch");
    TempDir dir;
    auto own = open_store(dir.path());
    auto other = open_store(dir.path());
    ASSERT_TRUE(own && other);
    StoreWatch watch(watched ? std::optional(dir.path()) : std::nullopt);
    EXPECT_FALSE(watch.watching()) << "a watch set before the first look";

    std::uint64_t seen = watch.generation(*own);
    EXPECT_EQ(watch.watching(), watched);
    auto expect_moved = [&](bool moved, const char* why) {
      const std::uint64_t now = watch.generation(*own);
      EXPECT_EQ(now != seen, moved) << why;
      seen = now;
    };
    expect_moved(false, "nothing written");
    ASSERT_TRUE(set_setting(*own, "theme", "dark"));
    expect_moved(true, "written through this connection");
    expect_moved(false, "nothing written since");
    ASSERT_TRUE(set_setting(*other, "theme", "light"));
    expect_moved(true, "written by another connection");
    for (int look = 0; look < 3; ++look) expect_moved(false, "nothing written since");
    ASSERT_TRUE(get_setting(*other, "theme"));
    expect_moved(false, "another connection only read");
  }
}

}  // namespace
}  // namespace kestro
