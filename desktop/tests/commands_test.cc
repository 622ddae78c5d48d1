// The command layer end to end: the permission table, argument errors, the events each
// command emits (and that a rejected call emits none), and a round trip through every
// family of commands against a real store.
#include <mutex>
#include <set>
#include <thread>

#include <gmock/gmock.h>

#include "desktop/tests/command_fixture.h"
#include "desktop/theme/theme.h"

namespace kestro {
namespace {

using testing::CommandTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kData;
using testing::kOpenView;
using testing::kSettings;

// There are 31 commands with unique names; main is granted 25 and float 18. Since 25 + 18 = 43 >
// 31, at least 12 commands are open to both windows. The grant names checked here are the command
// names with hyphens for underscores and an allow- prefix.
TEST(CommandTableTest, GrantsFollowTheWindowsOfEachCommand) {
  auto table = command_table();
  ASSERT_EQ(table.size(), 31u);
  std::set<std::string_view> names;
  for (const auto& spec : table) names.insert(spec.name);
  EXPECT_EQ(names.size(), 31u) << "command names are unique";

  // Built from the same table, so a window's grants follow the windows listed for each command.
  Permissions permissions = Permissions::from_table();
  std::set<std::string> main = permissions.granted("main");
  std::set<std::string> floating = permissions.granted("float");
  EXPECT_EQ(main.size(), 25u);
  EXPECT_EQ(floating.size(), 18u);
  EXPECT_TRUE(main.count("allow-get-app-settings") && floating.count("allow-get-app-settings"));
  EXPECT_TRUE(floating.count("allow-float-release-input-focus"));
  EXPECT_FALSE(main.count("allow-float-release-input-focus"));
  EXPECT_TRUE(floating.count("allow-open-easy-day"));
  EXPECT_FALSE(main.count("allow-open-easy-day"));
  EXPECT_FALSE(floating.count("allow-get-tasks"));
  EXPECT_TRUE(main.count("allow-quit-app"));
  EXPECT_FALSE(floating.count("allow-quit-app")) << "only Settings offers the way out";
  // A window named by no command gets no grants at all.
  EXPECT_TRUE(permissions.granted("settings").empty());
}

// A refusal must come before the handler runs. Both a command barred from the calling window and
// an unknown command get exactly one failure reply and leave no trace behind.
TEST_F(CommandTest, RefusedAndUnknownCallsGetOneReplyAndEmitNothing) {
  struct Case {
    const char* window;
    const char* command;
    const char* args;
    const char* error;
  };
  // Includes a window that is not in the table at all, which is refused like a barred one, and an
  // unknown command, which has its own message.
  const Case cases[] = {
      {"main", "open_easy_day", "{}", "command `open_easy_day` is not allowed in window `main`"},
      {"float", "get_tasks", "{}", "command `get_tasks` is not allowed in window `float`"},
      {"float", "delete_task", R"({"id":"x"})",
       "command `delete_task` is not allowed in window `float`"},
      {"main", "float_hide", "{}", "command `float_hide` is not allowed in window `main`"},
      {"other", "get_today", "{}", "command `get_today` is not allowed in window `other`"},
      {"main", "drop_database", "{}", "unknown command `drop_database`"},
  };
  for (const auto& c : cases) {
    Reply reply = call(c.window, c.command, c.args);
    // Compares whole replies, so a refusal with any stray JSON fails too; PrintTo above shows both
    // sides.
    EXPECT_EQ(reply, Reply::failure(c.error)) << c.window << " " << c.command;
  }
  EXPECT_THAT(events(), IsEmpty());
  // A handled open_easy_day would build the main window and leave a pending view. Neither
  // happened, so the handler never ran.
  EXPECT_FALSE(platform_.window("main")) << "a refused open_easy_day shows nothing";
  EXPECT_FALSE(state_->take_pending_view());
}

// Decoding errors name the command and the argument, then give the decoder's reason.
TEST_F(CommandTest, ArgumentErrorsNameTheCommandAndTheArgument) {
  struct Case {
    const char* command;
    const char* args;
    const char* error;
  };
  // Covers a missing member, a wrong JSON type, a fractional number where an integer is expected,
  // duplicate members both at the top level and inside a record, an array item counted from zero
  // (item 1 is the second element, the 3), null where a boolean is required, and arguments that
  // are not an object.
  const Case cases[] = {
      {"add_task", "{}", "command `add_task` is missing the argument `task`"},
      {"respond", R"({"key":"task:x"})", "command `respond` is missing the argument `eventType`"},
      {"complete_task", R"({"id":7})",
       "invalid argument `id` for command `complete_task`: expected a string, found an integer"},
      {"get_today", R"({"available":1.5})",
       "invalid argument `available` for command `get_today`: expected an integer or null, "
       "found a fractional number"},
      {"get_today", R"({"available":"30"})",
       "invalid argument `available` for command `get_today`: expected an integer or null, "
       "found a string"},
      {"complete_task", R"({"id":"a","id":"b"})",
       "invalid argument `id` for command `complete_task`: duplicate member \"id\""},
      {"add_task", R"({"task":{"title":"a","title":"b"}})",
       "invalid argument `task` for command `add_task`: duplicate member \"title\""},
      {"apply_easy_day", R"({"keep":["a",3]})",
       "invalid argument `keep` for command `apply_easy_day`: item 1: expected a string, found "
       "an integer"},
      {"apply_window_theme", R"({"dark":null})",
       "invalid argument `dark` for command `apply_window_theme`: expected a boolean, found null"},
      {"get_tasks", "[]",
       "invalid arguments for command `get_tasks`: expected an object, found "
       "an array"},
  };
  for (const auto& c : cases) {
    Reply reply = call("main", c.command, c.args);
    EXPECT_EQ(reply, Reply::failure(c.error)) << c.command << " " << c.args;
  }
  // The record decoders' own descriptions follow the argument's name.
  Reply fractional = call("main", "add_task", R"({"task":{"title":"Tea","importance":1.5}})");
  EXPECT_THAT(fractional.error, HasSubstr("invalid argument `task` for command `add_task`: "));
  // Unparseable JSON fails the whole argument object, hence the plural arguments and no argument
  // name.
  Reply syntax = call("main", "get_tasks", "{");
  EXPECT_THAT(syntax.error, HasSubstr("invalid arguments for command `get_tasks`: "));
  EXPECT_THAT(events(), IsEmpty());
  // The empty lists show that none of the rejected add_task calls wrote a task.
  EXPECT_EQ(ok("main", "get_tasks"), R"({"open":[],"done":[]})") << "nothing was written";
}

// Checks that a handler's event is emitted before the caller gets its reply, and which thread
// emits it.
TEST_F(CommandTest, HandlersRunOnWorkersAndEmitBeforeReplying) {
  // A sink that notes the emitting thread and whether the reply was already delivered.
  struct Sink : EventSink {
    void emit(std::string_view) override {
      std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
      // replied is set only after call returns, so a true value here means the emit happened while
      // the caller was still waiting.
      emitted_before_reply = !replied;
    }
    std::mutex mutex;
    std::set<std::thread::id> threads;
    bool replied = false;
    bool emitted_before_reply = false;
  };
  // Without workers (kestro-cli) the handler runs on the calling thread, in the same order.
  for (const std::size_t workers : {2u, 0u}) {
    Sink sink;
    // A separate services object and dispatcher over the fixture's state, so that events reach
    // this sink rather than the fixture's log.
    AppServices services{*state_,        runtime_->float_model(),
                         platform_,      sink,
                         notifications_, [] { return testing::clock_at("2025-03-10"); }};
    Dispatcher dispatcher(services, workers);
    Reply reply = dispatcher.call("main", "add_task", R"({"task":{"title":"Tea"}})");
    {
      std::lock_guard lock(sink.mutex);
      // Set under the same lock as emit, so an emit racing with the return cannot read a stale
      // flag.
      sink.replied = true;
    }
    ASSERT_TRUE(reply.ok) << reply.error;
    std::lock_guard lock(sink.mutex);
    EXPECT_TRUE(sink.emitted_before_reply) << workers;
    // Exactly one emitting thread: with two workers it is not the test thread, and with none it
    // is.
    ASSERT_EQ(sink.threads.size(), 1u);
    EXPECT_EQ(*sink.threads.begin() == std::this_thread::get_id(), workers == 0) << workers;
  }
}

TEST_F(CommandTest, TaskCommandsRoundTrip) {
  std::string json =
      ok("float", "add_task", R"({"task":{"title":"  Call the bank ","importance":2}})");
  // add_task replies with the new id as a JSON string, for example "abc" with its quotes, which
  // becomes abc. A size above 2 rules out an empty id.
  ASSERT_TRUE(json.size() > 2 && json.front() == '"' && json.back() == '"') << json;
  std::string id = json.substr(1, json.size() - 2);
  EXPECT_THAT(events(), ElementsAre(kData));

  std::string lists = ok("main", "get_tasks");
  // The title is stored trimmed of its surrounding spaces; the importance is kept as given.
  EXPECT_THAT(lists, HasSubstr(R"("title":"Call the bank","importance":2)"));
  EXPECT_THAT(events(), IsEmpty());

  std::string id_arg = R"({"id":")" + id + R"("})";
  // The whole record is replaced: importance is not given here, so it reads 1 afterwards instead
  // of the 2 set at creation.
  ok("main", "update_task",
     R"({"id":")" + id + R"(","task":{"title":"Call","dueDate":"2025-03-11"}})");
  ok("float", "complete_task", id_arg);
  ok("float", "reopen_task", id_arg);
  ok("main", "delete_task", id_arg);
  ok("main", "restore_task", id_arg);
  // Each of the five writes emits one data event; the reads in between emit none.
  EXPECT_THAT(events(), ElementsAre(kData, kData, kData, kData, kData));
  EXPECT_THAT(ok("main", "get_tasks"),
              HasSubstr(R"("title":"Call","importance":1,"dueDate":"2025-03-11")"));

  // Failures reply the store's text and emit nothing.
  EXPECT_EQ(call("main", "update_task", R"({"id":"nope","task":{"title":"x"}})"),
            Reply::failure("not found"));
  EXPECT_EQ(call("main", "add_task", R"({"task":{"title":"   "}})"),
            Reply::failure("invalid input: title is empty"));
  EXPECT_THAT(events(), IsEmpty());
}

TEST_F(CommandTest, TodayWinsAndResponsesRoundTrip) {
  // The same plan is returned for an omitted available and for an explicit null, and from both
  // windows.
  std::string omitted = ok("main", "get_today");
  EXPECT_EQ(omitted, ok("float", "get_today", R"({"available":null})"))
      << "a left-out integer counts as null";
  EXPECT_THAT(omitted, HasSubstr(R"("date":"2025-03-10")"));
  EXPECT_THAT(events(), IsEmpty()) << "get_today writes only the plan and announces nothing";

  ok("float", "complete_win", R"({"slot":"good"})");
  ok("main", "reopen_win", R"({"slot":"good"})");
  ok("main", "replace_win", R"({"slot":"good"})");
  EXPECT_THAT(events(), ElementsAre(kData, kData, kData));
  // The slot named task is refused by the store, while good can be replaced.
  EXPECT_EQ(call("main", "replace_win", R"({"slot":"task"})"),
            Reply::failure("invalid input: this win cannot be replaced"));
  EXPECT_EQ(call("float", "respond", R"({"key":"nonsense","eventType":"complete"})"),
            Reply::failure("invalid input: malformed recommendation key"));
  EXPECT_THAT(events(), IsEmpty());
}

// Applying and undoing an easy day with an empty keep list still emit a data event each, although
// no task moves.
TEST_F(CommandTest, EasyDayCommandsAnnounceEvenWhenNothingMoves) {
  std::string plan = ok("main", "get_easy_plan", R"({"keep":[]})");
  EXPECT_THAT(plan, HasSubstr(R"("keep":[])"));
  EXPECT_THAT(events(), IsEmpty());
  ok("main", "apply_easy_day", R"({"keep":[]})");
  ok("main", "undo_easy_day");
  EXPECT_THAT(events(), ElementsAre(kData, kData));
}

TEST_F(CommandTest, PreferencesAnnounceDataThenSettings) {
  std::string defaults = ok("main", "get_preferences");
  // Pins every default; the minute fields count minutes from midnight, so 1320 is 22:00 and 420 is
  // 07:00.
  EXPECT_EQ(defaults,
            R"({"weeklyGoal":3,"activity":"walk","activityMinutes":15,"quietStartMinute":1320,)"
            R"("quietEndMinute":420,"weekStartsOn":1,"disabledKinds":[],"reminderMorning":false,)"
            R"("reminderMorningMinute":540,"reminderEvening":false,"reminderEveningMinute":1140})");
  ok("main", "set_preferences", R"({"preferences":{"weeklyGoal":5}})");
  // One write emits two events, data first and then settings.
  EXPECT_THAT(events(), ElementsAre(kData, kSettings));
  EXPECT_THAT(ok("main", "get_preferences"), HasSubstr(R"("weeklyGoal":5,)"));

  // 8 is rejected by the store's range check and "5" by the decoder; neither emits, and the stored
  // 5 survives both.
  EXPECT_EQ(call("main", "set_preferences", R"({"preferences":{"weeklyGoal":8}})"),
            Reply::failure("invalid input: weekly goal out of range"));
  Reply wrong = call("main", "set_preferences", R"({"preferences":{"weeklyGoal":"5"}})");
  EXPECT_THAT(wrong.error, HasSubstr("invalid argument `preferences` for command "
                                     "`set_preferences`: "));
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_THAT(ok("main", "get_preferences"), HasSubstr(R"("weeklyGoal":5,)"));
}

TEST_F(CommandTest, OpenEasyDayLeavesTheViewForTheMainWindowOnce) {
  // With nothing pending, take_pending_view replies null.
  EXPECT_EQ(ok("main", "take_pending_view"), "null");
  EXPECT_EQ(ok("float", "open_easy_day"), "null");
  // From float, the main window is built hidden, open-view is emitted, and easy is left pending.
  // Reading it once clears it.
  EXPECT_THAT(events(), ElementsAre(kOpenView));
  auto main = platform_.window("main");
  ASSERT_TRUE(main);
  EXPECT_FALSE(main->visible) << "built hidden; its page shows it";
  EXPECT_EQ(main->spec.width, 1120);
  EXPECT_EQ(main->spec.min_height, 560);
  EXPECT_EQ(ok("main", "take_pending_view"), R"("easy")");
  EXPECT_EQ(ok("main", "take_pending_view"), "null");

  // The main window cannot be shown: the error is the reply, the view stays pending.
  platform_.fail("show_window", "the display went away");
  EXPECT_EQ(call("float", "open_easy_day"), Reply::failure("the display went away"));
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_EQ(ok("main", "take_pending_view"), R"("easy")");
}

// The main window's sizes are its base sizes times the page zoom, held within the work area. At
// zoom 1 the width is 1120, and 1120 × 1.25 = 1400. At 1.5 the width, 1680, is cut to the screen's
// 1366.
TEST_F(CommandTest, TheMainWindowGrowsWithThePageUnderATextScaleWithinTheScreen) {
  struct Case {
    const char* name;
    double zoom;
    Rect work_area;
    double width, height, min_width, min_height;
  };
  const Case cases[] = {
      {"Large Text", 1.25, {0, 0, 1920, 1040}, 1400, 975, 950, 700},
      {"a forced 144 dpi on a small screen", 1.5, {0, 0, 1366, 740}, 1366, 740, 1140, 666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is closed between cases so that open_main builds it again under the new zoom and
    // monitors.
    if (platform_.window_exists("main")) {
      ASSERT_TRUE(platform_.close_window("main"));
    }
    platform_.set_page_zoom(c.zoom);
    platform_.set_monitors({Monitor{c.work_area, c.work_area, 1.0, true}});
    ok("float", "open_main");
    const WindowSpec spec = platform_.window("main")->spec;
    EXPECT_EQ(spec.width, c.width);
    EXPECT_EQ(spec.height, c.height);
    EXPECT_EQ(spec.min_width, c.min_width);
    EXPECT_EQ(spec.min_height, c.min_height);
  }
}

TEST_F(CommandTest, WindowCommandsActOnTheCallingWindow) {
  // open_main replies null and creates the main window; window_ready from that window then shows
  // it.
  EXPECT_EQ(ok("float", "open_main"), "null");
  ASSERT_TRUE(platform_.window("main"));
  ok("main", "window_ready");
  EXPECT_TRUE(platform_.window("main")->visible);

  ok("main", "apply_window_theme", R"({"dark":true})");
  EXPECT_EQ(platform_.window("main")->dark, std::optional<bool>(true));
  // The theme also sets the window's background to the matching colour from the theme header.
  EXPECT_EQ(platform_.window("main")->background_rgb, kDarkBackground);
  ok("main", "apply_window_theme", R"({"dark":false})");
  EXPECT_EQ(platform_.window("main")->background_rgb, kLightBackground);
  // Acts only on the calling window: float has no window yet, so the call succeeds and creates
  // nothing.
  ok("float", "apply_window_theme", R"({"dark":false})");
  EXPECT_FALSE(platform_.window("float")) << "no float window, nothing to theme";

  // The test reminder goes straight to the notifications port and emits no event.
  ok("main", "send_test_reminder");
  EXPECT_EQ(notifications_.test_reminders.load(), 1);
  EXPECT_THAT(events(), IsEmpty());
}

}  // namespace
}  // namespace kestro
