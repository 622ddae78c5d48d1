// The float's commands over the headless platform: where a new float goes and how large it is on
// a scaled monitor, the mode switch and height fitting that keep the edge nearest the screen's
// edge, the width the user drags to, hiding, and lending the keyboard. Invariant defended: the
// placement follows every move the program makes.
#include <gmock/gmock.h>

#include "desktop/float/float_window.h"
#include "desktop/tests/command_fixture.h"

namespace kestro {
namespace {

using testing::CommandTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kSettings;

Monitor monitor(Rect work_area, double scale, bool current = false) {
  return Monitor{work_area, work_area, scale, current};
}

TEST(FloatPlacementTest, ChoosesASavedPlaceOrTheBottomRight) {
  const Monitor left = monitor({0, 0, 1920, 1040}, 1.0);
  const Monitor right = monitor({1920, 0, 1920, 1040}, 1.5, true);
  struct Case {
    const char* name;
    std::optional<std::pair<std::int32_t, std::int32_t>> saved;
    std::vector<Monitor> monitors;
    std::optional<Rect> expected;
  };
  const Case cases[] = {
      {"no saved place: bottom right of the current monitor, 24 in",
       std::nullopt,
       {left, right},
       Rect{3840 - 36 - 420, 1040 - 180 - 36, 420, 180}},
      {"saved on a monitor that is gone",
       std::pair(-5000, 10),
       {left, right},
       Rect{3840 - 36 - 420, 1040 - 180 - 36, 420, 180}},
      {"saved place kept", std::pair(100, 200), {left, right}, Rect{100, 200, 280, 120}},
      {"straddling: the monitor holding more wins",
       std::pair(1900, 0),
       {left, right},
       Rect{1920, 0, 420, 180}},
      {"equal shares: the later monitor wins",
       std::pair(1780, 0),
       {left, monitor({1920, 0, 1920, 1040}, 1.0)},
       Rect{1920, 0, 280, 120}},
      {"no monitors", std::nullopt, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_placement(c.saved, c.monitors, 280, 120), c.expected) << c.name;
  }
  EXPECT_EQ(to_physical(280, 1.5), 420);
}

class FloatTest : public CommandTest {};

TEST_F(FloatTest, ModeSwitchKeepsTheNearEdgesAndAnnounces) {
  EXPECT_EQ(call("float", "float_set_mode", R"({"mode":"large"})"), Reply::success("null"));
  EXPECT_FALSE(platform_.window("float")) << "an unknown mode changes nothing";
  EXPECT_THAT(events(), IsEmpty());

  ok("float", "float_set_mode", R"({"mode":"daily"})");
  EXPECT_THAT(events(), ElementsAre(kSettings));
  auto shown = platform_.window("float");
  ASSERT_TRUE(shown);
  // Created at the bottom right (1616, 896, 280 x 120); growing keeps bottom and right.
  EXPECT_EQ(shown->client, (Rect{1920 - 24 - 364, 1040 - 24 - 560, 364, 560}));
  EXPECT_EQ(shown->limits, (SizeLimits{340, 560, 400, 560}));
  FloatPlacement placement = float_model().placement();
  EXPECT_EQ(placement.mode, "daily");
  EXPECT_EQ(placement.x, shown->client.x);
  EXPECT_EQ(placement.y, shown->client.y);
  EXPECT_TRUE(float_model().placement_dirty.load());
  EXPECT_FALSE(float_model().moving.load());
  EXPECT_EQ(Json::parse(ok("main", "get_app_settings"))["floatMode"], "daily");
}

TEST_F(FloatTest, FitHoldsTheHeightWithinItsLimits) {
  ok("float", "float_fit", R"({"height":300})");
  EXPECT_EQ(float_model().placement().micro_height, 120) << "no float window: nothing happens";
  ASSERT_TRUE(ensure_float(*services_));
  const std::pair<const char*, double> cases[] = {
      {R"({"height":30})", 56}, {R"({"height":1000})", 720}, {R"({"height":120.2})", 121}};
  for (const auto& [args, height] : cases) {
    ok("float", "float_fit", args);
    EXPECT_EQ(float_model().placement().micro_height, height) << args;
    EXPECT_EQ(platform_.window("float")->client.height, height) << args;
  }
  EXPECT_THAT(events(), IsEmpty());
}

TEST(PageZoomTest, FollowsTheFontDpiBeyondTwoPerCent) {
  const std::pair<double, double> cases[] = {{96, 1},   {120, 1.25},  {144, 1.5}, {97, 1},
                                             {94.5, 1}, {90, 0.9375}, {-1, 1},    {0, 1}};
  for (const auto& [dpi, zoom] : cases) EXPECT_EQ(page_zoom_for_font_dpi(dpi), zoom) << dpi;
}

TEST_F(FloatTest, APageZoomedByTheTextScaleKeepsItsLayoutAndTheSizesStayInItsPixels) {
  platform_.set_page_zoom(1.25);  // GNOME's Large Text
  ASSERT_TRUE(ensure_float(*services_));
  EXPECT_EQ(platform_.window("float")->client, (Rect{1920 - 24 - 350, 1040 - 24 - 150, 350, 150}));
  ok("float", "float_fit", R"({"height":132})");
  EXPECT_EQ(platform_.window("float")->client.height, 165);
  EXPECT_EQ(platform_.window("float")->limits, (SizeLimits{300, 165, 375, 165}));
  EXPECT_EQ(float_model().placement().micro_height, 132);
  float_moved(*services_);  // the window reports the program's own resize first

  // The user drags an edge: stored in the page's pixels.
  const std::int32_t height = platform_.client_rect("float")->height;
  platform_.user_moves_window("float", Rect{50, 60, 360, height});
  float_moved(*services_);
  EXPECT_EQ(float_model().placement().width(), 288);

  ok("float", "float_set_mode", R"({"mode":"daily"})");
  EXPECT_EQ(platform_.window("float")->client.width, 455);
  EXPECT_EQ(platform_.window("float")->limits, (SizeLimits{425, 700, 500, 700}));
}

TEST_F(FloatTest, AFloatOnAScaledMonitorIsSizedInPhysicalPixels) {
  platform_.set_monitors({monitor({0, 0, 2880, 1560}, 1.5, true)});
  platform_.set_scale(1.5);
  ASSERT_TRUE(ensure_float(*services_));
  const Rect client = platform_.window("float")->client;
  EXPECT_EQ(client.width, 420);
  EXPECT_EQ(client.height, 180);
  EXPECT_EQ(client.x, 2880 - 36 - 420) << "24 logical pixels in, at the monitor's scale";
  EXPECT_EQ(client.y, 1560 - 36 - 180);
}

TEST_F(FloatTest, GrowingKeepsTheEdgesNearestTheScreensEdges) {
  struct Case {
    const char* name;
    Rect start;  // physical, on the 1920 x 1040 work area
    Rect expected;
  };
  const Case cases[] = {
      {"lower right: bottom and right stay", {1600, 900, 280, 120}, {1516, 460, 364, 560}},
      {"upper left: top and left stay", {10, 20, 280, 120}, {10, 20, 364, 560}},
      {"upper right: top and right stay", {1600, 20, 280, 120}, {1516, 20, 364, 560}},
      {"lower left: bottom and left stay", {10, 900, 280, 120}, {10, 460, 364, 560}},
      {"partly off the right edge: held inside the work area",
       {1700, 20, 280, 120},
       {1556, 20, 364, 560}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ok("float", "float_set_mode", R"({"mode":"micro"})");
    ASSERT_TRUE(platform_.move_to_client_rect("float", c.start));
    ok("float", "float_set_mode", R"({"mode":"daily"})");
    EXPECT_EQ(platform_.window("float")->client, c.expected);
    EXPECT_EQ(float_model().placement().x, c.expected.x);
    EXPECT_EQ(float_model().placement().y, c.expected.y);
  }
}

TEST_F(FloatTest, AFitWhileTheWindowManagerHoldsTheOldWidthKeepsTheEdgesOfTheSwitch) {
  ok("float", "float_set_mode", R"({"mode":"micro"})");
  float_moved(*services_);
  ok("float", "float_set_mode", R"({"mode":"daily"})");
  const Rect asked = *platform_.client_rect("float");
  ASSERT_EQ(asked, (Rect{1532, 456, 364, 560}));
  // Openbox carried out the move but held the width at the new minimum for a moment, and the
  // page's fit for the new layout comes meanwhile.
  platform_.user_moves_window("float", Rect{asked.x, asked.y, 340, 560});
  float_moved(*services_);
  ok("float", "float_fit", R"({"height":483})");
  EXPECT_EQ(platform_.window("float")->client, (Rect{1532, 456 + 560 - 483, 364, 483}))
      << "the right and bottom edges of the switch, not of the held width";
}

TEST_F(FloatTest, DraggingTheEdgeStoresTheWidthWithinTheModesLimits) {
  struct Case {
    const char* mode;
    double scale;
    std::int32_t physical_width;
    double stored;
  };
  const Case cases[] = {
      {"micro", 1.0, 500, 300}, {"micro", 1.0, 100, 240}, {"micro", 1.0, 260, 260},
      {"micro", 1.5, 405, 270}, {"daily", 1.0, 500, 400}, {"daily", 1.0, 100, 340},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.physical_width));
    if (platform_.window_exists("float")) {
      ASSERT_TRUE(platform_.close_window("float"));
    }
    platform_.set_scale(c.scale);
    ok("float", "float_set_mode", Json{{"mode", c.mode}}.dump());
    float_moved(*services_);  // the window reports the program's own resize first
    float_model().placement_dirty.store(false);
    // The layout fixes the height; the user drags an edge and moves the window.
    const std::int32_t height = platform_.client_rect("float")->height;
    platform_.user_moves_window("float", Rect{50, 60, c.physical_width, height});
    float_moved(*services_);
    const FloatPlacement placement = float_model().placement();
    EXPECT_EQ(placement.width(), c.stored);
    EXPECT_EQ(placement.x, 50);
    EXPECT_EQ(placement.y, 60);
    EXPECT_TRUE(float_model().placement_dirty.load());
  }
  // The program's own moves are not the user's: they are ignored.
  float_model().moving.store(true);
  platform_.user_moves_window("float", Rect{0, 0, 500, 120});
  float_moved(*services_);
  float_model().moving.store(false);
  EXPECT_EQ(float_model().placement().x, 50);
}

TEST_F(FloatTest, AReportOfTheGeometryTheFloatIsLeavingIsNotTheUsers) {
  ok("float", "float_set_mode", R"({"mode":"micro"})");
  float_moved(*services_);
  const Rect micro = *platform_.client_rect("float");
  ok("float", "float_set_mode", R"({"mode":"daily"})");
  const Rect daily = *platform_.client_rect("float");
  const FloatPlacement asked = float_model().placement();
  // The window still reports the small size before it reports the daily one, and then the
  // small window held to the daily limits (openbox).
  platform_.user_moves_window("float", micro);
  float_moved(*services_);
  platform_.user_moves_window("float", Rect{micro.x, micro.y, 340, daily.height});
  float_moved(*services_);
  platform_.user_moves_window("float", daily);
  float_moved(*services_);
  EXPECT_EQ(float_model().placement().width(), 364);
  EXPECT_EQ(float_model().placement().x, asked.x);
  EXPECT_EQ(float_model().placement().y, asked.y);
  // From then on, the user's.
  platform_.user_moves_window("float", Rect{daily.x - 10, daily.y, 380, daily.height});
  float_moved(*services_);
  EXPECT_EQ(float_model().placement().width(), 380);
  EXPECT_EQ(float_model().placement().x, daily.x - 10);
}

// The layout fixes the float's height, so a report of another height is a step of the
// program's own resize or the layout before, never the user's, however late it comes.
TEST_F(FloatTest, AReportOfAnotherLayoutsHeightIsNeverTheUsers) {
  ok("float", "float_set_mode", R"({"mode":"micro"})");
  const Rect micro = *platform_.client_rect("float");
  const FloatPlacement before = float_model().placement();
  ok("float", "float_set_mode", R"({"mode":"daily"})");
  const Rect daily = *platform_.client_rect("float");
  platform_.user_moves_window("float", daily);
  float_moved(*services_);  // the size asked for: the wait for it is over
  platform_.user_moves_window("float", micro);
  float_moved(*services_);  // late, the small layout once more
  EXPECT_EQ(float_model().placement().daily_width, 364);
  EXPECT_EQ(float_model().placement().y, daily.y);
  // Back to the small layout, its size not asked for yet: the daily window reports.
  float_model().with_placement([](FloatPlacement& live) { live.mode = "micro"; });
  platform_.user_moves_window("float", daily);
  float_moved(*services_);
  EXPECT_EQ(float_model().placement().micro_width, before.micro_width);
}

TEST(FloatModelTest, AReportOfWhereTheWindowWasIsIgnoredForASecondAtMost) {
  using std::chrono::milliseconds;
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  const Rect leaving{10, 20, 280, 120};
  const Rect target{10, 20, 364, 500};
  const Rect dragged{0, 20, 374, 500};
  const Rect constrained{10, 20, 340, 500};
  struct Case {
    const char* name;
    std::vector<std::pair<Rect, milliseconds>> reports;
    std::vector<bool> users;
  };
  const Case cases[] = {
      {"where it was, then the target, then where it was again",
       {{leaving, milliseconds(5)}, {target, milliseconds(9)}, {leaving, milliseconds(20)}},
       {false, false, true}},
      {"held to the new limits where it was, then the target",
       {{constrained, milliseconds(5)}, {target, milliseconds(9)}},
       {false, false}},
      {"a drag meanwhile is the user's",
       {{dragged, milliseconds(5)}, {leaving, milliseconds(6)}, {target, milliseconds(7)}},
       {true, false, false}},
      {"the window manager granted another size",
       {{leaving, milliseconds(999)}, {leaving, milliseconds(1000)}, {leaving, milliseconds(1001)}},
       {false, true, true}},
  };
  for (const Case& c : cases) {
    FloatModel model(false);
    model.expect_geometry(leaving, target, t0, constrained);
    std::vector<bool> users;
    for (const auto& [rect, at] : c.reports) users.push_back(model.report_is_users(rect, t0 + at));
    EXPECT_EQ(users, c.users) << c.name;
  }
  FloatModel idle(false);
  EXPECT_TRUE(idle.report_is_users(leaving, t0));
}

// On its way from one layout's size to the other's, a slow window manager reports steps that
// match neither end; none is the user's until the window reports the size asked for last.
TEST(FloatModelTest, ASwitchOfLayoutWaitsForItsTargetAlone) {
  using std::chrono::milliseconds;
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  const Rect daily{100, 20, 364, 500};
  const Rect micro{184, 400, 280, 120};
  const Rect clamped_and_moved{164, 400, 300, 120};
  const Rect refit{184, 380, 280, 140};
  const Rect dragged{170, 380, 294, 140};

  FloatModel model(false);
  model.expect_geometry(daily, micro, t0, Rect{100, 20, 300, 120}, /*new_layout=*/true);
  EXPECT_FALSE(model.report_is_users(clamped_and_moved, t0 + milliseconds(600)));
  // The page refits the new layout's height meanwhile: the wait goes on, for the refit now.
  model.expect_geometry(micro, refit, t0 + milliseconds(700));
  EXPECT_FALSE(model.report_is_users(micro, t0 + milliseconds(1500)));
  EXPECT_FALSE(model.report_is_users(clamped_and_moved, t0 + milliseconds(1600)));
  EXPECT_FALSE(model.report_is_users(refit, t0 + milliseconds(1700)));
  EXPECT_TRUE(model.report_is_users(dragged, t0 + milliseconds(1800)));

  // A window manager that never grants the size asked for: after three seconds the window
  // is where it is.
  model.expect_geometry(micro, daily, t0, std::nullopt, /*new_layout=*/true);
  EXPECT_FALSE(model.report_is_users(dragged, t0 + milliseconds(2999)));
  EXPECT_TRUE(model.report_is_users(dragged, t0 + milliseconds(3000)));
}

TEST_F(FloatTest, HideAnnouncesAndToggleShowsAgain) {
  ASSERT_TRUE(platform_.create_tray("KESTRO.", {}));
  ok("float", "float_set_mode", R"({"mode":"micro"})");
  ok("float", "window_ready");
  events();
  ok("float", "float_hide");
  EXPECT_FALSE(platform_.window("float")->visible);
  EXPECT_EQ(platform_.tray_menu().front().label, "Show FLOAT");
  EXPECT_THAT(events(), ElementsAre(kSettings));

  toggle_float(*services_);
  EXPECT_TRUE(platform_.window("float")->visible);
  EXPECT_EQ(setting("float.enabled"), "true");
  EXPECT_THAT(events(), ElementsAre(kSettings));
}

TEST_F(FloatTest, AHideBeforeThePageIsReadyHolds) {
  // Shown and hidden again while its page still loads (a double toggle): the page's ready
  // must not bring it back. Shown again, a reload's ready keeps it shown.
  toggle_float(*services_);
  toggle_float(*services_);
  ok("float", "window_ready");
  EXPECT_FALSE(platform_.window("float")->visible);

  toggle_float(*services_);
  ok("float", "window_ready");
  EXPECT_TRUE(platform_.window("float")->visible);

  // Made again after it was closed for good, it shows when ready.
  ok("float", "float_hide");
  destroy_float(*services_);
  ASSERT_TRUE(ensure_float(*services_));
  ok("float", "window_ready");
  EXPECT_TRUE(platform_.window("float")->visible);
}

TEST_F(FloatTest, KeyboardGoesBackToTheWindowThatHadIt) {
  ASSERT_TRUE(ensure_float(*services_));
  const FocusToken editor{"editor"};
  platform_.set_foreign_foreground(editor);
  ok("float", "float_request_input_focus");
  EXPECT_TRUE(platform_.window("float")->focusable);
  EXPECT_EQ(platform_.foreground_window()->token, platform_.window("float")->token);
  ok("float", "float_release_input_focus", R"({"returnFocus":true})");
  EXPECT_FALSE(platform_.window("float")->focusable);
  EXPECT_EQ(platform_.foreground_window()->token, editor);

  ok("float", "float_request_input_focus");
  ok("float", "float_release_input_focus", R"({"returnFocus":false})");
  EXPECT_EQ(platform_.foreground_window()->token, platform_.window("float")->token);

  // A window that closed meanwhile is not asked to take the keyboard.
  platform_.set_foreign_foreground(editor);
  ok("float", "float_request_input_focus");
  platform_.close_foreign(editor);
  ok("float", "float_release_input_focus", R"({"returnFocus":true})");
  EXPECT_EQ(platform_.foreground_window()->token, platform_.window("float")->token);
}

}  // namespace
}  // namespace kestro
