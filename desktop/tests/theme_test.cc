// Window theme over the headless platform: the first background of a new window follows the
// "theme" setting, else the system's preference, else dark; apply_window_theme draws only the
// calling window's system-drawn parts.
#include "desktop/theme/theme.h"

#include <gmock/gmock.h>

#include "desktop/float/float_window.h"
#include "desktop/tests/command_fixture.h"
#include "desktop/windows/main_window.h"

namespace kestro {
namespace {

using testing::CommandTest;

class ThemeTest : public CommandTest {};

TEST_F(ThemeTest, NewWindowsStartInTheResolvedTheme) {
  struct Case {
    const char* theme;  // none: never stored
    std::optional<bool> system_dark;
    bool dark;
  };
  const Case cases[] = {
      {nullptr, std::nullopt, true},  // nothing to go by: dark, no white flash
      {nullptr, false, false},        {"system", true, true}, {"system", false, false},
      {"system", std::nullopt, true}, {"dark", false, true},  {"light", true, false},
      {"sepia", false, false},  // an unknown text follows the system
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.theme ? c.theme : "(absent)") + " / system " +
                 (c.system_dark ? (*c.system_dark ? "dark" : "light") : "unknown"));
    for (const char* label : {"main", "float"}) {
      if (platform_.window_exists(label)) {
        ASSERT_TRUE(platform_.close_window(label));
      }
    }
    if (c.theme) put_setting("theme", c.theme);
    platform_.set_system_dark(c.system_dark);
    const std::uint32_t expected = c.dark ? kDarkBackground : kLightBackground;
    EXPECT_EQ(is_dark(*services_), c.dark);
    ASSERT_TRUE(show_main_window(*services_));
    EXPECT_EQ(platform_.window("main")->spec.background_rgb, expected);
    ASSERT_TRUE(ensure_float(*services_));
    EXPECT_EQ(platform_.window("float")->spec.background_rgb, expected);
  }
}

TEST_F(ThemeTest, ApplyWindowThemeDrawsOnlyTheCallingWindow) {
  ASSERT_TRUE(show_main_window(*services_));
  ASSERT_TRUE(ensure_float(*services_));
  ok("float", "apply_window_theme", R"({"dark":true})");
  EXPECT_EQ(platform_.window("float")->dark, std::optional<bool>(true));
  EXPECT_EQ(platform_.window("main")->dark, std::nullopt);
  ok("main", "apply_window_theme", R"({"dark":false})");
  EXPECT_EQ(platform_.window("main")->dark, std::optional<bool>(false));
  EXPECT_EQ(platform_.window("float")->dark, std::optional<bool>(true));
  // A failing system call is not the page's concern.
  platform_.fail("set_window_dark", "no window manager");
  EXPECT_EQ(call("main", "apply_window_theme", R"({"dark":true})"), Reply::success("null"));
}

}  // namespace
}  // namespace kestro
