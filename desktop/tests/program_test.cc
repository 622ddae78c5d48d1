// The program over the headless backend: which windows start-up opens, single instance and
// --quit, a store that cannot be opened, the exit rules, and the routing of everything the
// platform reports (page messages answered later, close requests, tray, shortcut, second
// launches), and the pages' start records. Invariants defended: a page message always gets
// exactly one answer, the placement is saved on every explicit exit, and an event is never lost
// to a page that drew its first frame from a start record.
#include "desktop/app/program.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/store/preferences.h"
#include "core/testing/test_store.h"
#include "desktop/app/launch_messages.h"
#include "desktop/float/float_window.h"
#include "desktop/i18n/translate.h"
#include "desktop/platform/headless_platform.h"
#include "desktop/tray/tray.h"
#include "desktop/windows/main_window.h"

namespace kestro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TempDir;

// decide_first_windows maps (float enabled, started by autostart, any reminder on) to a pair read
// as {float window, main window}, as the cases show. For example, autostart with a reminder gives
// {false, false}: no window at all, only the tray stays to wait for the reminder. Autostart with
// nothing to wait for still opens the main window, because otherwise the program would sit with
// nothing to do.
TEST(FirstWindowsTest, FollowsTheFloatAutostartAndReminders) {
  struct Case {
    const char* name;
    bool float_enabled;
    bool autostart;
    bool reminders;
    FirstWindows expected;
  };
  const Case cases[] = {
      {"plain start", false, false, false, {false, true}},
      {"plain start with reminders", false, false, true, {false, true}},
      {"autostart, nothing to wait for: the main window", false, true, false, {false, true}},
      {"autostart with a reminder: the tray only", false, true, true, {false, false}},
      {"float on: both", true, false, false, {true, true}},
      {"float on at autostart: the float only", true, true, true, {true, false}},
      {"float on at autostart without reminders", true, true, false, {true, false}},
  };
  // The case name is streamed into each failure so a broken row can be told apart from the others
  // in the table.
  for (const Case& c : cases) {
    EXPECT_EQ(decide_first_windows(c.float_enabled, c.autostart, c.reminders), c.expected)
        << c.name;
  }
}

// Parsing matches each argument exactly. "--quit=1", "--QUIT", "-quit", an empty string and
// foreign toolkit options are all unknown. Repeating one action is allowed, and so are "--help"
// and "--automation" beside an action. Two different actions conflict and are named in the order
// given. An unknown argument is reported before a conflict, even when it comes after it.
TEST(LaunchArgumentsTest, TakesOnlyItsOwnArgumentsAndOneAction) {
  struct Case {
    std::vector<std::string> args;
    const char* error_key;  // null: parses
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {{}, nullptr, "", ""},
      {{"--toggle-float", "--automation"}, nullptr, "", ""},
      {{"--show", "--show"}, nullptr, "", ""},
      {{"--help", "--quit"}, nullptr, "", ""},
      {{"--toggle"}, "usage.unknownArgument", "--toggle", ""},
      {{"--quit=1"}, "usage.unknownArgument", "--quit=1", ""},
      {{"--QUIT"}, "usage.unknownArgument", "--QUIT", ""},
      {{"-quit"}, "usage.unknownArgument", "-quit", ""},
      {{""}, "usage.unknownArgument", "", ""},
      {{"--display=:1"}, "usage.unknownArgument", "--display=:1", ""},
      {{"--show", "--quit"}, "usage.conflict", "--show", "--quit"},
      {{"--autostart", "--toggle-float"}, "usage.conflict", "--autostart", "--toggle-float"},
      // The unknown argument is named even when it comes after a conflict.
      {{"--show", "--quit", "x"}, "usage.unknownArgument", "x", ""},
  };
  // A null error_key means the arguments must parse. Otherwise the key and the one or two
  // arguments named in the error are all compared.
  for (const Case& c : cases) {
    const auto parsed = LaunchArguments::parse(c.args);
    const std::string name = ::testing::PrintToString(c.args);
    if (c.error_key == nullptr) {
      EXPECT_TRUE(parsed.has_value()) << name;
      continue;
    }
    // ASSERT here, not EXPECT: the error fields below are read only from a parse that failed.
    ASSERT_FALSE(parsed.has_value()) << name;
    EXPECT_EQ(parsed.error().key, c.error_key) << name;
    EXPECT_EQ(parsed.error().first, c.first) << name;
    EXPECT_EQ(parsed.error().second, c.second) << name;
  }
  // The flags of a successful parse are checked separately: both given options are set, and no
  // action flag is switched on by them.
  const auto both = LaunchArguments::parse({"--toggle-float", "--automation"});
  ASSERT_TRUE(both.has_value());
  EXPECT_TRUE(both->toggle_float && both->automation);
  EXPECT_FALSE(both->show || both->quit || both->autostart);
}

// Each control byte in an unknown argument, here the escape and bell bytes, comes out as the UTF-8
// replacement character EF BF BD. The rest of the text stays readable but can no longer act on the
// terminal.
TEST(LaunchMessagesTest, UsageLinesAreOneLineInTheLanguageAndShowNoControlCharacters) {
  const LaunchUsageError unknown{"usage.unknownArgument", "\x1b]0;owned\x07-x", ""};
  EXPECT_EQ(
      launch_usage_line("en", unknown),
      "kestro: unknown argument \"\xEF\xBF\xBD]0;owned\xEF\xBF\xBD-x\"; try 'kestro --help'\n");
  // The conflict line is built from the translation for the chosen language and names both
  // arguments.
  const LaunchUsageError conflict{"usage.conflict", "--show", "--quit"};
  EXPECT_EQ(launch_usage_line("hr", conflict),
            "kestro: --show i --quit isključuju jedno drugo; pokušaj 'kestro --help'\n");
  // The newline test passes only when the first newline is the last character, so each line ends
  // once and has no break inside it.
  for (const char* language : {"en", "hr"}) {
    const std::string line = launch_no_display_line(language);
    EXPECT_EQ(line.find('\n'), line.size() - 1) << language;
    EXPECT_NE(line.find("kestro-cli"), std::string::npos) << language;
    EXPECT_NE(line.find("Xwayland"), std::string::npos) << language;
    const std::string help = launch_help(language);
    for (const char* option : {"--show", "--toggle-float", "--quit", "--autostart", "--help"}) {
      EXPECT_NE(help.find(option), std::string::npos) << language << " " << option;
    }
  }
}

// launch_language reads the language setting from an existing data folder. For a missing folder it
// falls back to the locale, here LC_ALL set to hr_HR, and creates nothing on disk.
TEST(LaunchMessagesTest, TheLanguageSettingOfAnExistingDataFileWinsAndNothingIsCreated) {
  TempDir dir;
  const std::filesystem::path absent = dir.path() / "absent";
  // LC_ALL is saved and put back at the end because the environment is process-wide and would
  // otherwise leak into later tests.
  const char* saved = std::getenv("LC_ALL");
  const std::string saved_locale = saved ? saved : "";
  ::setenv("LC_ALL", "hr_HR.UTF-8", 1);
  EXPECT_EQ(launch_language(absent), "hr");
  EXPECT_FALSE(std::filesystem::exists(absent));
  {
    // The inner scope closes the store before launch_language opens the same data folder on its
    // own.
    auto store = open_store(dir.path());
    ASSERT_TRUE(store.has_value());
    ASSERT_TRUE(set_setting(*store, "language", "en"));
  }
  EXPECT_EQ(launch_language(dir.path()), "en");
  if (saved) {
    ::setenv("LC_ALL", saved_locale.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

// A PageReply and its copies share one answer: the copy's resolve("1") also marks the original as
// answered, so the later reject is dropped. A reply destroyed without any answer sends "error no
// reply", so the page never waits forever. The two recorded answers are exactly these two.
TEST(PageReplyTest, AnswersOnceAndNeverLeavesThePageWaiting) {
  std::vector<std::string> answers;
  auto record = [&answers](bool ok, std::string text) {
    answers.push_back((ok ? "ok " : "error ") + text);
  };
  {
    PageReply reply(record);
    PageReply copy = reply;
    copy.resolve("1");
    reply.reject("late");
    EXPECT_TRUE(reply.answered());
  }
  { PageReply dropped(record); }
  EXPECT_THAT(answers, ElementsAre("ok 1", "error no reply"));
}

// Only the first finish counts. A waiter registered before it is called when it happens. A waiter
// registered after it is called at once with the same value. The later finish(nullopt) changes
// nothing, which is why "{}" is seen twice.
TEST(StartRecordTest, EveryWaiterGetsTheFirstFinishOnce) {
  StartRecord record;
  std::vector<std::string> seen;
  auto note = [&seen](const std::optional<std::string>& json) {
    seen.push_back(json.value_or("<none>"));
  };
  record.when_finished(note);
  record.finish("{}");
  record.finish(std::nullopt);
  record.when_finished(note);
  EXPECT_THAT(seen, ElementsAre("{}", "{}"));

  StartRecord failed;
  failed.finish(std::nullopt);
  failed.when_finished(note);
  EXPECT_EQ(seen.back(), "<none>");
}

TEST(StartRecordTest, IsInlinedAsDataThatNoTextCanEndOrEscape) {
  const std::string element = R"(<script type="application/json" id="kestro-start">)";
  struct Case {
    std::string html;
    std::string json;
    std::string expected;
  };
  const Case cases[] = {
      {"<html><head><title>K</title></head><body></body></html>", R"({"a":1})",
       "<html><head><title>K</title>" + element + R"({"a":1}</script></head><body></body></html>)"},
      // A task titled so cannot close the element, nor open a comment that hides its end.
      {"<head></head>", R"({"t":"</script><!--<script>"})",
       "<head>" + element + R"({"t":"\u003c/script>\u003c!--\u003cscript>"}</script></head>)"},
      {"<body></body>", "{}", "<body></body>" + element + "{}</script>"},
  };
  // Each case compares the whole document, so both where the element goes and how the JSON is
  // escaped are checked.
  for (const Case& c : cases) EXPECT_EQ(inline_start_record(c.html, c.json), c.expected);
  // Still the same JSON once parsed.
  const std::string inlined = inline_start_record("</head>", R"({"t":"a<b"})");
  const std::size_t from = element.size();
  const auto parsed = nlohmann::json::parse(inlined.substr(from, inlined.find("</script>") - from));
  EXPECT_EQ(parsed["t"], "a<b");
}

// Posted tasks run in the order they were posted. quit(3) ends run() with 3 once the current task
// returns. The second quit(9) is ignored because the first quit wins. Tasks 4 and 3, still queued
// at that moment, never run.
TEST(HeadlessLoopTest, RunsPostedTasksInOrderUntilTheFirstQuit) {
  HeadlessPlatform platform;
  std::vector<int> order;
  platform.post([&] { order.push_back(1); });
  platform.post([&] {
    order.push_back(2);
    platform.post([&] { order.push_back(4); });
    platform.quit(3);
    platform.quit(9);
  });
  platform.post([&] { order.push_back(3); });
  EXPECT_EQ(platform.run(), 3);
  EXPECT_THAT(order, ElementsAre(1, 2)) << "tasks still queued at quit are dropped";

  // The loop can be run again, as a desktop loop can be re-entered.
  platform.post([&] { platform.quit(5); });
  EXPECT_EQ(platform.run(), 5);
}

// The 2 ms sleep keeps the actions running while join_all is called, so the count of 20 shows that
// join_all waited for every one of them. An action started after join_all never runs, so the count
// stays at 20.
TEST(ActionThreadsTest, JoinsEveryActionAndStartsNoneAfterwards) {
  std::atomic<int> ran{0};
  ActionThreads actions;
  for (int i = 0; i < 20; ++i) {
    actions.start([&ran] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ran.fetch_add(1);
    });
  }
  actions.join_all();
  EXPECT_EQ(ran.load(), 20);
  actions.start([&ran] { ran.fetch_add(1); });
  actions.join_all();
  EXPECT_EQ(ran.load(), 20);
}

// Each helper opens its own store on dir_ and closes it when it returns. This lets the program
// under test open the same data folder afterwards, and lets the test read back what the program
// left.
class ProgramTest : public ::testing::Test {
 protected:
  // Settings and preferences as a previous run left them.
  void put_setting(const std::string& key, const std::string& value) {
    auto store = open_store(dir_.path());
    ASSERT_TRUE(store.has_value());
    ASSERT_TRUE(set_setting(*store, key, value));
  }
  void switch_reminder_on() {
    auto store = open_store(dir_.path());
    ASSERT_TRUE(store.has_value());
    Preferences prefs;
    prefs.reminder_evening = true;
    ASSERT_TRUE(save_preferences(*store, prefs));
  }
  std::string stored(const std::string& key) {
    auto store = open_store(dir_.path());
    if (!store) return "<no store>";
    auto value = get_setting(*store, key);
    // get_setting gives an outer result for the read and an inner optional for presence. A failed
    // read and a missing key are told apart as "<no store>" and "<absent>".
    return value && value->has_value() ? **value : "<absent>";
  }

  // Runs the program; `loop` runs as the loop's first task, with the runtime.
  int run(std::vector<std::string> args, std::function<void(AppRuntime&)> loop = nullptr) {
    // The clock is fixed to one date and value so that day-dependent answers do not change between
    // runs.
    ProgramOptions options;
    options.data_dir = dir_.path();
    options.clock = [] { return testing::clock_at("2025-03-10", 600); };
    // The loop body runs as a task on the platform loop, and then the task quits with
    // kStillRunning. Because the first quit wins, a return of 0 means the program ended by itself
    // inside the body, while 42 means it would still have been running.
    options.on_started = [this, loop](AppRuntime& runtime) {
      platform_.post([this, loop, &runtime] {
        if (loop) loop(runtime);
        platform_.quit(kStillRunning);
      });
    };
    return run_program(platform_, args, std::move(options));
  }

  // This code differs from the program's own exit codes 0 and 1, so a return of 42 can only come
  // from the test's quit.
  static constexpr int kStillRunning = 42;
  TempDir dir_;
  HeadlessPlatform platform_;
};

// With no other instance running, --quit returns 0 before any store is opened: the data folder is
// never created and no window is built.
TEST_F(ProgramTest, QuitWithNoInstanceRunningEndsAtOnceAndCreatesNothing) {
  const std::filesystem::path data = dir_.path() / "never";
  ProgramOptions options;
  options.data_dir = data;
  EXPECT_EQ(run_program(platform_, {"--quit"}, std::move(options)), 0);
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_FALSE(platform_.window_exists("main"));
}

// While another instance answers, each launch hands over its arguments, including an empty list,
// and returns 0. The handed-over lists are recorded in order, and no tray is ever made.
TEST_F(ProgramTest, ASecondLaunchHandsItsArgumentsOverAndEnds) {
  platform_.set_other_instance(true);
  EXPECT_EQ(run({"--quit"}), 0);
  EXPECT_EQ(run({}), 0);
  EXPECT_THAT(platform_.handed_over(),
              ElementsAre(std::vector<std::string>{"--quit"}, std::vector<std::string>{}));
  EXPECT_FALSE(platform_.tray_created());
}

TEST_F(ProgramTest, AnInstanceThatCannotBeReachedOrClaimedIsNeverJoinedByASecondPrimary) {
  const std::filesystem::path data = dir_.path() / "never";
  struct Case {
    std::string locale;
    bool silent;  // an instance holds the claim but does not answer; else the claim fails
    std::string error;
  };
  // A silent holder gives a message translated for the platform locale, while a failed claim
  // passes on the platform's own error text. In both cases the program exits with 1 and reports
  // exactly one start-up error.
  const Case cases[] = {
      {"en_GB.UTF-8", true, "KESTRO. is already running but does not answer"},
      {"hr_HR.UTF-8", true, "KESTRO. je već pokrenut, ali se ne javlja"},
      {"en_GB.UTF-8", false, "cannot open the lock"},
  };
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    platform.set_locale(c.locale);
    if (c.silent) {
      platform.set_other_instance(true);
      platform.set_other_instance_silent(true);
    } else {
      platform.fail("claim_instance", "cannot open the lock");
    }
    ProgramOptions options;
    options.data_dir = data;
    EXPECT_EQ(run_program(platform, {}, std::move(options)), 1) << c.error;
    ASSERT_EQ(platform.startup_errors().size(), 1u) << c.error;
    EXPECT_THAT(platform.startup_errors()[0], ::testing::StartsWith(c.error));
    EXPECT_FALSE(platform.tray_created());
    // The data folder is still missing, so neither the store nor the worker was opened before the
    // instance question was settled.
    EXPECT_FALSE(std::filesystem::exists(data)) << "no store, no worker: " << c.error;
  }
}

TEST_F(ProgramTest, AStoreThatCannotOpenShowsOneErrorAndExitsWithOne) {
  // A file where the data folder should be.
  std::ofstream(dir_.path() / "blocked") << "x";
  ProgramOptions options;
  options.data_dir = dir_.path() / "blocked";
  EXPECT_EQ(run_program(platform_, {}, std::move(options)), 1);
  ASSERT_EQ(platform_.startup_errors().size(), 1u);
  EXPECT_THAT(platform_.startup_errors()[0], ::testing::StartsWith("database error: "));
  EXPECT_FALSE(platform_.tray_created());
}

TEST_F(ProgramTest, OpensTheWindowsThatTheSettingsAndArgumentsAskFor) {
  struct Case {
    const char* name;
    bool float_on;
    bool reminder_on;
    std::vector<std::string> args;
    bool main_expected;
    bool float_expected;
  };
  const Case cases[] = {
      {"plain start", false, false, {}, true, false},
      {"autostart with nothing to wait for", false, false, {"--autostart"}, true, false},
      {"autostart with a reminder on", false, true, {"--autostart"}, false, false},
      {"float on", true, false, {}, true, true},
      {"float on at autostart", true, false, {"--autostart"}, false, true},
      {"toggle with the float off: the float alone", false, false, {"--toggle-float"}, false, true},
      {"show: as a plain start", true, false, {"--show"}, true, true},
  };
  // Each case gets a fresh folder and platform so that settings and windows from one case cannot
  // carry into the next. on_started quits at once, so only the windows opened at start-up are
  // counted.
  for (const Case& c : cases) {
    TempDir dir;
    HeadlessPlatform platform;
    {
      auto store = open_store(dir.path());
      ASSERT_TRUE(store.has_value());
      if (c.float_on) {
        ASSERT_TRUE(set_setting(*store, "float.enabled", "true"));
      }
      if (c.reminder_on) {
        Preferences prefs;
        prefs.reminder_morning = true;
        ASSERT_TRUE(save_preferences(*store, prefs));
      }
    }
    ProgramOptions options;
    options.data_dir = dir.path();
    options.on_started = [&platform](AppRuntime&) { platform.quit(kStillRunning); };
    EXPECT_EQ(run_program(platform, c.args, std::move(options)), kStillRunning) << c.name;
    EXPECT_EQ(platform.window_exists("main"), c.main_expected) << c.name;
    EXPECT_EQ(platform.window_exists("float"), c.float_expected) << c.name;
    EXPECT_TRUE(platform.tray_created()) << c.name;
    // When the float opens, float.enabled is stored as true. This matters in the toggle case,
    // which began with the float switched off.
    if (c.float_expected) {
      auto store = open_store(dir.path());
      ASSERT_TRUE(store.has_value());
      EXPECT_EQ(get_setting(*store, "float.enabled").value(), "true") << c.name;
    }
    // Windows are built hidden; their pages show them.
    if (c.main_expected) {
      EXPECT_FALSE(platform.window("main")->visible) << c.name;
    }
  }
}

// An index that an earlier version made stays while that version may run beside kestro-cli,
// and goes once this program is the only instance.
TEST_F(ProgramTest, TheOnlyInstanceDropsTheIndexesAnEarlierVersionMade) {
  // The check goes straight to sqlite_schema, so it sees any index name, whether the current code
  // made it or not.
  auto has_index = [this](const char* name) {
    auto store = open_store(dir_.path());
    if (!store) return false;
    auto found = sql::read_row(store->db(), "SELECT 1 FROM sqlite_schema WHERE name = ?1",
                               sql::first_int, name);
    return found && found->has_value();
  };
  {
    auto store = open_store(dir_.path());
    ASSERT_TRUE(store);
    // An index is made under the name an earlier version used, before the program runs.
    ASSERT_TRUE(store->db().exec("CREATE INDEX idx_task_open_created ON task(created_at)"));
  }
  ASSERT_TRUE(has_index("idx_task_open_created"));
  EXPECT_EQ(run({}), kStillRunning);
  EXPECT_FALSE(has_index("idx_task_open_created"));
  EXPECT_TRUE(has_index("idx_task_open_by_created"));
}

// Without reminders, closing the last window ends the program with 0 inside the loop body. With
// the evening reminder on, the same close leaves it running, so the test's 42 is returned.
TEST_F(ProgramTest, ClosingTheLastWindowEndsTheProgramOnlyWithoutReminders) {
  EXPECT_EQ(run({}, [this](AppRuntime&) { EXPECT_TRUE(platform_.user_closes_window("main")); }), 0);

  switch_reminder_on();
  EXPECT_EQ(run({}, [this](AppRuntime&) { EXPECT_TRUE(platform_.user_closes_window("main")); }),
            kStillRunning);
}

// Closing the float is refused: user_closes_window returns false, the window remains but is
// hidden, and float.enabled stays true.
TEST_F(ProgramTest, ClosingTheFloatOnlyHidesIt) {
  put_setting("float.enabled", "true");
  EXPECT_EQ(run({"--autostart"},
                [this](AppRuntime&) {
                  ASSERT_TRUE(platform_.show_window("float"));
                  EXPECT_FALSE(platform_.user_closes_window("float"));
                }),
            kStillRunning);
  ASSERT_TRUE(platform_.window("float"));
  EXPECT_FALSE(platform_.window("float")->visible);
  EXPECT_EQ(stored("float.enabled"), "true");
}

// The answers come back through futures after run() has returned, so the workers answer them later
// and not inside the loop task. Adding a task broadcasts data-changed. The float_fit message sent
// to main and the unknown command are both answered with an error.
TEST_F(ProgramTest, PageMessagesAreAnsweredFromTheWorkers) {
  std::future<HeadlessPlatform::PageAnswer> added, refused, unknown;
  run({}, [&](AppRuntime&) {
    added = platform_.send_page_message("main", "add_task", R"({"task":{"title":"Tea"}})");
    refused = platform_.send_page_message("main", "float_fit", R"({"height":100})");
    unknown = platform_.send_page_message("main", "no_such_command", "{}");
  });
  const auto a = added.get();
  EXPECT_TRUE(a.ok) << a.text;
  EXPECT_FALSE(refused.get().ok);
  EXPECT_FALSE(unknown.get().ok);
  EXPECT_THAT(platform_.broadcast_events(), ::testing::Contains("kestro://data-changed"));

  // A platform with no program running still answers a page message, with an error instead of
  // leaving the future unset.
  HeadlessPlatform idle;
  const auto early = idle.send_page_message("main", "get_today", "{}").get();
  EXPECT_FALSE(early.ok);
}

// Blocks until the record finishes. The promise is held by a shared_ptr copied into the callback,
// so it stays alive however late the callback runs.
std::optional<std::string> finished(const std::shared_ptr<StartRecord>& record) {
  auto done = std::make_shared<std::promise<std::optional<std::string>>>();
  record->when_finished([done](const std::optional<std::string>& json) { done->set_value(json); });
  return done->get_future().get();
}

// For both main and float, the start record equals an object whose "settings" and "today" members
// are the answers to get_app_settings and to get_today with available null. It also includes the
// task added just before.
TEST_F(ProgramTest, APageStartRecordHoldsWhatItsFirstCommandsWouldAnswer) {
  run({}, [this](AppRuntime& runtime) {
    ASSERT_TRUE(runtime.call("main", "add_task", R"({"task":{"title":"Tea"}})").ok);
    for (const char* label : {"main", "float"}) {
      std::shared_ptr<StartRecord> record = platform_.page_loads(label);
      ASSERT_TRUE(record) << label;
      const auto json = finished(record);
      ASSERT_TRUE(json) << label;
      const auto settings = platform_.send_page_message(label, "get_app_settings", "{}").get();
      const auto today =
          platform_.send_page_message(label, "get_today", R"({"available":null})").get();
      ASSERT_TRUE(settings.ok && today.ok);
      EXPECT_EQ(nlohmann::json::parse(*json),
                nlohmann::json({{"settings", nlohmann::json::parse(settings.text)},
                                {"today", nlohmann::json::parse(today.text)}}))
          << label;
      EXPECT_THAT(*json, HasSubstr("Tea"));
    }
  });
}

// Events broadcast after a start record is made and before the page's first message are sent again
// on that first message. Each distinct missed event is sent once, in the order it first appeared.
// For example, data, settings, data is replayed as data, settings.
TEST_F(ProgramTest, EventsBetweenAStartRecordAndThePagesFirstMessageReachThePageAgain) {
  std::vector<std::string> before_record, missed, replayed, later;
  run({}, [&](AppRuntime& runtime) {
    auto events_since = [this](std::size_t from) {
      const auto all = platform_.broadcast_events();
      // The index is cast to ptrdiff_t because iterator arithmetic needs a signed difference.
      return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    };
    ASSERT_TRUE(runtime.call("main", "add_task", R"({"task":{"title":"Old"}})").ok);
    before_record = platform_.broadcast_events();
    // The record is made; the page is not listening yet while these change the data twice
    // and the settings once.
    ASSERT_TRUE(finished(platform_.page_loads("main")));
    ASSERT_TRUE(runtime.call("main", "add_task", R"({"task":{"title":"New"}})").ok);
    ASSERT_TRUE(runtime.call("main", "update_app_settings", R"({"patch":{"theme":"dark"}})").ok);
    ASSERT_TRUE(runtime.call("main", "add_task", R"({"task":{"title":"Newer"}})").ok);
    missed = events_since(before_record.size());
    // Its first message: it listens now, and hears each missed event once more.
    std::size_t mark = platform_.broadcast_events().size();
    ASSERT_TRUE(platform_.send_page_message("main", "window_ready", "{}").get().ok);
    replayed = events_since(mark);
    // Only once; and a page with no record has nothing to hear again.
    mark = platform_.broadcast_events().size();
    // A second window_ready replays nothing, and the float, which never loaded a record, gets
    // nothing extra either; later must stay empty.
    ASSERT_TRUE(platform_.send_page_message("main", "window_ready", "{}").get().ok);
    ASSERT_TRUE(platform_.send_page_message("float", "get_today", "{}").get().ok);
    later = events_since(mark);
  });
  ASSERT_THAT(missed, ::testing::Contains("kestro://settings-changed"));
  std::vector<std::string> distinct;
  for (const std::string& event : missed) {
    if (std::find(distinct.begin(), distinct.end(), event) == distinct.end()) {
      distinct.push_back(event);
    }
  }
  EXPECT_EQ(replayed, distinct);
  EXPECT_THAT(later, ::testing::IsEmpty());
}

// Each way of quitting gets its own folder and platform. The placement is changed inside the loop
// and marked dirty, and then the program is quit by one of the two routes. The test reads
// float.placement back from the store after run_program has returned 0.
TEST_F(ProgramTest, QuitFromTheTrayOrASecondLaunchSavesThePlacement) {
  for (const char* how : {"tray", "second launch"}) {
    TempDir dir;
    HeadlessPlatform platform;
    ProgramOptions options;
    options.data_dir = dir.path();
    options.on_started = [&](AppRuntime& runtime) {
      platform.post([&, how] {
        runtime.float_model().with_placement([](FloatPlacement& p) {
          p.x = 10;
          p.y = 20;
        });
        runtime.float_model().placement_dirty.store(true);
        if (std::string(how) == "tray") {
          EXPECT_TRUE(platform.choose_tray_item(kTrayQuit));
        } else {
          platform.second_launch({"--quit"});
        }
      });
    };
    EXPECT_EQ(run_program(platform, {}, std::move(options)), 0) << how;
    auto store = open_store(dir.path());
    ASSERT_TRUE(store.has_value());
    auto saved = get_setting(*store, "float.placement");
    ASSERT_TRUE(saved && saved->has_value()) << how;
    auto placement = placement_from_json(**saved);
    ASSERT_TRUE(placement) << how;
    EXPECT_EQ(placement->x, 10) << how;
    EXPECT_EQ(placement->y, 20) << how;
  }
}

// platform_ and dir_ are shared by every run below, so each run closes main first and then checks
// whether one action brought it back. The runtime joins the action threads at exit, so the window
// checks after each run see their effects.
TEST_F(ProgramTest, TrayShortcutAndSecondLaunchActOnTheirOwnThreads) {
  put_setting("shortcut.enabled", "true");
  run({}, [this](AppRuntime&) {
    EXPECT_TRUE(platform_.close_window("main"));
    EXPECT_TRUE(platform_.press_shortcut());
  });
  // The shortcut switched the float on and built it; the runtime joined the action at exit.
  EXPECT_TRUE(platform_.window_exists("float"));
  EXPECT_EQ(stored("float.enabled"), "true");

  run({}, [this](AppRuntime&) {
    EXPECT_TRUE(platform_.close_window("main"));
    platform_.second_launch({});
  });
  EXPECT_TRUE(platform_.window_exists("main")) << "a second launch brings the main window back";

  run({}, [this](AppRuntime&) {
    EXPECT_TRUE(platform_.close_window("main"));
    platform_.second_launch({"--show"});
  });
  EXPECT_TRUE(platform_.window_exists("main")) << "--show brings the main window back";

  // Arguments the launching side would have refused change nothing.
  run({}, [&](AppRuntime&) {
    EXPECT_TRUE(platform_.close_window("main"));
    platform_.second_launch({"--bogus"});
  });
  // Unknown handed-over arguments are ignored, so main stays closed.
  EXPECT_FALSE(platform_.window_exists("main"));

  run({}, [this](AppRuntime&) {
    EXPECT_TRUE(platform_.close_window("main"));
    EXPECT_TRUE(platform_.choose_tray_item(kTrayOpenMain));
  });
  EXPECT_TRUE(platform_.window_exists("main"));
}

TEST_F(ProgramTest, ToggleFloatLaunchesToggleTheFloatAndLeaveTheMainWindowAlone) {
  // The second launch acts on its own thread, so visibility is polled every 10 ms for up to 20 s.
  // A float that was never built counts as not visible.
  auto float_visible_becomes = [this](bool wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const auto window = platform_.window("float");
      if ((window && window->visible) == wanted) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  run({}, [&](AppRuntime&) {
    platform_.second_launch({"--toggle-float"});
    EXPECT_TRUE(float_visible_becomes(true));
    platform_.second_launch({"--toggle-float"});
    EXPECT_TRUE(float_visible_becomes(false));
    // Toggling the float never shows main: it was built hidden, and nothing shows it.
    EXPECT_FALSE(platform_.window("main")->visible);
  });
}

// Without a tray host nothing on screen is left once the last window closes: the user hears
// once per run how to come back and how to quit; with a host, the icon says it all.
TEST_F(ProgramTest, WithoutATrayHostTheFirstLastWindowCloseIsAnnouncedOnce) {
  // The reminder keeps the program alive after main is closed. The first close happens while a
  // tray host is present and announces nothing. After the host goes, the settings report
  // trayAvailable false and settings-changed is broadcast. The two later closes together produce a
  // single notification.
  switch_reminder_on();
  run({}, [this](AppRuntime& runtime) {
    EXPECT_TRUE(platform_.user_closes_window("main"));
    ASSERT_TRUE(show_main_window(runtime.services()));
    ASSERT_TRUE(platform_.set_tray_host(false));
    EXPECT_THAT(runtime.call("main", "get_app_settings").json,
                HasSubstr(R"("trayAvailable":false)"));
    for (int closes = 0; closes < 2; ++closes) {
      EXPECT_TRUE(platform_.user_closes_window("main"));
      ASSERT_TRUE(show_main_window(runtime.services()));
    }
  });
  // The reminder thread has shown what was queued by the time the runtime is gone.
  const auto shown = platform_.notifications();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, translate("en", "tray.hostless.title"));
  EXPECT_THAT(shown[0].body, HasSubstr("kestro --quit"));
  EXPECT_THAT(platform_.broadcast_events(), ::testing::Contains("kestro://settings-changed"));

  // A float closed after the main window only hides: nothing is on screen then either.
  put_setting("float.enabled", "true");
  // A new run may announce again: closing main and then hiding the float adds exactly one
  // notification, bringing the total to 2.
  run({}, [this](AppRuntime&) {
    ASSERT_TRUE(platform_.set_tray_host(false));
    ASSERT_TRUE(platform_.show_window("float"));
    EXPECT_TRUE(platform_.user_closes_window("main"));
    EXPECT_FALSE(platform_.user_closes_window("float"));
  });
  EXPECT_EQ(platform_.notifications().size(), 2u);
}

// While the desktop's shortcut answer is pending, pressing does nothing. Settling it as
// unsupported shows up as the reason in the settings. In a later run, settling it as active makes
// presses work and reports shortcutAvailable true.
TEST_F(ProgramTest, ADesktopsLaterShortcutAnswerReachesTheSettings) {
  put_setting("shortcut.enabled", "true");
  platform_.set_shortcut_answer(ShortcutStatus::kPending);
  run({}, [this](AppRuntime& runtime) {
    EXPECT_FALSE(platform_.press_shortcut()) << "nothing bound while the desktop asks";
    ASSERT_TRUE(platform_.settle_shortcut(ShortcutStatus::kUnsupported));
    EXPECT_THAT(runtime.call("main", "get_app_settings").json,
                HasSubstr(R"("shortcutUnavailableReason":"unsupported")"));
  });
  run({}, [this](AppRuntime& runtime) {
    ASSERT_TRUE(platform_.settle_shortcut(ShortcutStatus::kActive));
    EXPECT_TRUE(platform_.press_shortcut());
    EXPECT_THAT(runtime.call("main", "get_app_settings").json,
                HasSubstr(R"("shortcutAvailable":true)"));
  });
}

// quit_app ends the program with 0 even though a reminder is on. The placement change, made here
// without marking it dirty, is still found in the stored placement afterwards.
TEST_F(ProgramTest, SettingsQuitEndsTheProgramAndKeepsThePlacement) {
  switch_reminder_on();
  EXPECT_EQ(run({},
                [](AppRuntime& runtime) {
                  runtime.float_model().with_placement([](FloatPlacement& p) { p.x = 33; });
                  EXPECT_TRUE(runtime.call("main", "quit_app").ok);
                }),
            0);
  EXPECT_THAT(stored("float.placement"), HasSubstr(R"("x":33)"));
}

}  // namespace
}  // namespace kestro
