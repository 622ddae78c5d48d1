// The background worker pass by pass: its sleep from minute boundary to boundary, the placement
// written back when it changed, the full-screen step-aside, the off-screen rescue, the Today
// fingerprint after midnight, and the reminder rules at the edges of their window, quiet hours
// and content. Invariant defended: a channel fires at most once a day, never in quiet hours.
#include <gmock/gmock.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/engine/respond.h"
#include "core/engine/task_actions.h"
#include "core/engine/today.h"
#include "desktop/background/reminders.h"
#include "desktop/float/float_window.h"
#include "desktop/tests/worker_fixture.h"

namespace kestro {
namespace {

using testing::advance;
using testing::clock_at;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::WorkerTest;

// Converts a clock time to a minute of the day, the unit that clock_at and the reminder
// preferences take; for example at(23, 58) is 23 * 60 + 58 = 1438.
constexpr int at(int hours, int minutes) {
  return hours * 60 + minutes;
}

TEST_F(WorkerTest, SleepsFromMinuteBoundaryToBoundaryAndWorksEachMinuteOnceHoweverLongItSlept) {
  // The clock jumps to each instant the worker sleeps until, or `overshoot` past it.
  std::vector<EpochMs> deadlines;
  // A queue of extra milliseconds, used front first, one per jump; when it is empty the clock
  // lands exactly on the deadline.
  std::vector<EpochMs> overshoots;
  // Stands in for the worker's sleep. It records the deadline asked for and moves the fixture's
  // clock by the distance from the current instant, so the clock lands on the deadline plus any
  // queued overshoot. It returns true so the call can sit inside ASSERT_TRUE.
  const auto driven = [&](EpochMs deadline) {
    deadlines.push_back(deadline);
    const EpochMs overshoot = overshoots.empty() ? 0 : overshoots.front();
    if (!overshoots.empty()) overshoots.erase(overshoots.begin());
    set_clock(advance(clock_, deadline + overshoot - clock_.now));
    return true;
  };
  // 23:58 plus 25,500 ms is 23:58:25.500, so the first boundary is 34,500 ms later, at
  // 23:59:00.000.
  const LocalNow start = advance(clock_at("2026-03-10", at(23, 58)), 25'500);
  set_clock(start);
  worker_->prime();
  EpochMs deadline = start.now + 34'500;  // 23:59:00 to the millisecond
  // Two passes: the one at 23:59 returns midnight as its deadline, and the one at midnight crosses
  // into the next day, which is where the single data-changed event comes from.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(driven(deadline));
    deadline = worker_->step();
  }
  EXPECT_THAT(events_.take(), ElementsAre("kestro://data-changed")) << "midnight, once";
  EXPECT_EQ(clock_.today, "2026-03-11");
  EXPECT_EQ(deadline, clock_.now + kMsPerMinute);

  // Three hours and a half asleep (a suspended laptop): one pass, and the next boundary again.
  overshoots = {3 * kMsPerHour + 30 * kMsPerMinute + 1'234};
  ASSERT_TRUE(driven(deadline));
  deadline = worker_->step();
  EXPECT_EQ(clock_.minute_of_day, at(3, 31));
  EXPECT_EQ(deadline % kMsPerMinute, 0);
  EXPECT_EQ(deadline - clock_.now, kMsPerMinute - 1'234);
  EXPECT_THAT(events_.take(), IsEmpty()) << "the night changed nothing the pages show";
  // The clock has not moved, so a second step in the same minute returns the same boundary and
  // posts nothing.
  EXPECT_EQ(worker_->step(), deadline) << "a wake within the same minute works nothing again";

  // With the float on screen, short passes every three seconds, the boundary still kept.
  ASSERT_TRUE(ensure_float(services()));
  ASSERT_TRUE(platform_.show_window("float"));
  // 03:31:01.234 plus 54,766 ms is 03:31:56.000. The boundary is 4 s away, so the short pass comes
  // first.
  set_clock(advance(clock_, kMsPerMinute - 1'234 - 4'000));  // 03:31:56
  EXPECT_EQ(worker_->step() - clock_.now, kShortPassMs);
  // At 03:31:58 the boundary is only 2 s away, nearer than a short pass, so step returns the
  // boundary itself.
  set_clock(advance(clock_, 2'000));  // 03:31:58
  EXPECT_EQ(worker_->step(), deadline);
}

// Runs the worker on its own thread. The clock is fixed at 10:00:01, so without a wake the worker
// would not pass again before 10:01.
TEST_F(WorkerTest, ShowingTheFloatWakesAWorkerSleepingUntilTheNextMinute) {
  put_setting("float.onTop", "true");
  ASSERT_TRUE(ensure_float(services()));
  platform_.set_foreign_foreground(FocusToken{"video"}, true);
  set_clock(advance(clock_at("2026-03-10", at(10, 0)), 1'000));  // 59 s before the boundary
  ASSERT_TRUE(worker_->start());
  show_float(services());
  // The first short pass steps aside for the full-screen video, long before the minute (the
  // clock stands still: without the wake the worker would sleep 59 s).
  for (int i = 0; i < 500 && platform_.window("float")->always_on_top; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(platform_.window("float")->always_on_top);
  worker_->stop();
}

// Nothing has changed at 10:00, so the first minute posts nothing. This gives the test a baseline
// to compare against.
TEST_F(WorkerTest, AWriteByAnotherProcessRefreshesThePagesAtTheNextMinute) {
  set_clock(clock_at("2026-03-10", at(10, 0)));
  worker_->prime();
  run_minute();
  EXPECT_THAT(events_.take(), IsEmpty());

  // kestro-cli writes through its own connection.
  auto other = open_store(dir_.path());
  // A second store over the same folder, as a separate process would have, writing past the
  // runtime's own connection.
  ASSERT_TRUE(other);
  NewTask task;
  task.title = "From the terminal";
  ASSERT_TRUE(kestro::add_task(*other, clock_, task));
  set_clock(clock_at("2026-03-10", at(10, 1)));
  run_minute();
  EXPECT_THAT(events_.take(), ElementsAre("kestro://data-changed"));
  // A minute with no new write after the one already announced posts nothing.
  run_minute();
  EXPECT_THAT(events_.take(), IsEmpty()) << "the same change is announced once";
}

TEST_F(WorkerTest, ADataFileReplacedOrRemovedUnderTheProgramTakesNoMoreWrites) {
  const auto file = dir_.path() / "kestro.db";
  auto add = [this](const std::string& title) {
    Json task = {{"title", title}, {"importance", 1}};
    return runtime_->call("main", "add_task", Json{{"task", task}}.dump());
  };
  ASSERT_TRUE(add("Before").ok);

  // A store put in its place, as a restore by hand does (copied beside it, moved over it).
  {
    testing::TempDir other;
    {
      auto copy = open_store(other.path());
      ASSERT_TRUE(copy);
      NewTask task;
      task.title = "From the copy";
      ASSERT_TRUE(kestro::add_task(*copy, clock_, task));
    }  // closed: one self-contained file
    std::filesystem::copy_file(other.path() / "kestro.db", dir_.path() / "incoming.db");
  }
  // The rename swaps another file in under the same name. The minute pass that follows is what
  // lets the runtime notice the swap, after which the add below is refused.
  std::filesystem::rename(dir_.path() / "incoming.db", file);
  run_minute();
  const Reply refused = add("Into the file that is gone");
  EXPECT_FALSE(refused.ok);
  EXPECT_THAT(refused.error,
              ::testing::HasSubstr("was removed or replaced while KESTRO. was running"));

  // The next start finds the copy as it was put there.
  auto next_start = open_store(dir_.path());
  ASSERT_TRUE(next_start);
  auto lists = get_tasks(*next_start);
  ASSERT_TRUE(lists);
  ASSERT_EQ(lists->open.size(), 1u);
  EXPECT_EQ(lists->open[0].title, "From the copy");
}

TEST_F(WorkerTest, ADataFileRemovedUnderTheProgramTakesNoMoreWrites) {
  // Touches the store once first, so the removal below happens to a store that is already in use.
  ASSERT_TRUE(runtime_->call("main", "get_tasks", "{}").ok);
  // Unlike the replacement test, no minute pass runs here: the command itself reports the missing
  // file.
  std::filesystem::remove(dir_.path() / "kestro.db");
  Json task = {{"title", "Lost"}, {"importance", 1}};
  const Reply refused = runtime_->call("main", "add_task", Json{{"task", task}}.dump());
  EXPECT_FALSE(refused.ok);
  EXPECT_THAT(refused.error, ::testing::HasSubstr("was removed or replaced"));
}

// Sets TZ for one test and puts the old value back, with the rules read again each time.
class ScopedTz {
 public:
  // Keeps TZ's old value only if it was set. tzset makes the C library read the zone rules again
  // right away.
  explicit ScopedTz(const std::string& value) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", value.c_str(), 1);
    ::tzset();
  }
  ~ScopedTz() {
    // Puts the old TZ back, or removes TZ if it was not set before, then reads the rules again.
    old_ ? ::setenv("TZ", old_->c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was unset before the test.
  std::optional<std::string> old_;
};

TEST_F(WorkerTest, AZoneFileReplacedUnderTheRunningWorkerIsFollowedAtTheNextMinute) {
  namespace fs = std::filesystem;
  const fs::path zones = "/usr/share/zoneinfo/Etc";
  // Skips the test on systems that have no zone database, since both zones are copied from it.
  if (!fs::exists(zones / "GMT-9")) GTEST_SKIP() << "no zone files";
  // TZ names a zone file of the test's own, as it names /etc/localtime's target otherwise.
  const fs::path zone = dir_.path() / "zone";
  fs::copy_file(zones / "GMT-9", zone);  // UTC+9
  // A TZ that starts with ':' followed by a path makes the C library read that file's rules.
  ScopedTz tz(":" + zone.string());
  // Switches the fixture's clock from the fixed instant to the system's clock and zone, so the
  // zone file really decides the local time.
  real_clock_ = true;
  // Local minus UTC, in minutes, from one reading of the worker's clock.
  auto offset = [this] {
    const LocalNow now = services().clock();
    const auto utc_minute = static_cast<int>((now.now / 60000) % 1440);
    // UTC's minute of the day comes from the epoch milliseconds. The difference is wrapped into
    // 0..1439: UTC+9 gives 540, and UTC-5 gives -300, which wraps to 1140, the 19 * 60 checked
    // below.
    return ((now.minute_of_day - utc_minute) % 1440 + 1440) % 1440;
  };
  worker_->prime();
  ASSERT_EQ(offset(), 9 * 60);

  // The laptop travelled: the zone's file is replaced by another zone's (UTC-5).
  fs::copy_file(zones / "GMT+5", dir_.path() / "zone.new");
  // The rename replaces the zone file in one step, so each reading sees either the old zone or the
  // new one.
  fs::rename(dir_.path() / "zone.new", zone);
  // The short pass alone does not read the zone again. Only the minute work does, as the next two
  // checks show.
  worker_->tick();
  EXPECT_EQ(offset(), 9 * 60) << "the old rules stand until the minute work";
  worker_->minute();
  EXPECT_EQ(offset(), 19 * 60);
}

TEST_F(WorkerTest, ANewPartOfTheDayRefreshesThePagesWithoutAnyWrite) {
  // Starts two minutes before noon, so the morning state is settled before the 12:00 pass.
  set_clock(clock_at("2026-03-10", at(11, 58)));
  worker_->prime();
  run_minute();
  EXPECT_THAT(events_.take(), IsEmpty());
  // The greeting turns from morning to afternoon.
  set_clock(clock_at("2026-03-10", at(12, 0)));
  run_minute();
  EXPECT_THAT(events_.take(), ElementsAre("kestro://data-changed"));
}

// Steps the clock through every minute of the rest of the day and checks, minute by minute, that a
// refresh is posted exactly when Today's JSON differs from the minute before.
TEST_F(WorkerTest, TheClockAloneRefreshesThePagesExactlyWhenTheViewChanges) {
  // A busy day: tasks due today that fill the evening, a "later" that runs out, completions
  // close together that ask for a break until they age, an undated task a week old at noon.
  auto write = [&](const LocalNow& clock, auto&& what) {
    // ASSERT_TRUE returns from this lambda rather than from the test, so a failed write is
    // reported but the loop keeps going.
    ASSERT_TRUE(state().with_store([&](Store& s) { return what(s, clock); }));
  };
  std::vector<std::string> ids;
  // Each new id is appended in the order the tasks are added: 0 is the shed, 1 the tax form, 2 the
  // bank call, and 3 to 6 the errands.
  auto add = [&](const LocalNow& clock, std::string title, std::optional<std::string> due,
                 std::optional<std::int64_t> estimate) {
    write(clock, [&](Store& s, const LocalNow& c) -> StoreResult<void> {
      NewTask task{std::move(title), 1, std::move(due), estimate};
      KESTRO_ASSIGN_OR_RETURN(std::string id, kestro::add_task(s, c, task));
      ids.push_back(std::move(id));
      return {};
    });
  };
  // Added a week before, at noon, so the task becomes a week old at the same 12:00 as the change
  // of greeting.
  add(clock_at("2026-03-03", at(12, 0)), "Tidy the shed", std::nullopt, std::nullopt);
  const LocalNow morning = clock_at("2026-03-10", at(8, 0));
  add(morning, "Tax form", "2026-03-10", 240);
  add(morning, "Call the bank", "2026-03-09", 30);
  for (int i = 0; i < 4; ++i) add(morning, "Errand " + std::to_string(i), std::nullopt, 10);

  // Writes the test makes itself, keyed by minute of the day. At 10:17 the tax form (ids[1]) is
  // postponed.
  std::map<int, std::function<void(const LocalNow&)>> writes = {
      {at(10, 17),
       [&](const LocalNow& c) {
         write(c, [&](Store& s, const LocalNow& c) {
           return respond(s, c, "task:" + ids[1], "postpone");
         });
       }},
  };
  for (int i = 0; i < 3; ++i) {
    // i is captured by value because the lambda runs long after this loop has ended. It completes
    // errands 0 to 2 at 13:05, 13:10 and 13:15.
    writes[at(13, 5 + 5 * i)] = [&, i](const LocalNow& c) {
      write(c, [&](Store& s, const LocalNow& c) { return complete_task(s, c, ids[3 + i]); });
    };
  }

  set_clock(morning);
  worker_->prime();
  auto view_text = [&](const LocalNow& clock) {
    auto view = state().with_store([&](Store& s) { return get_today(s, clock, std::nullopt); });
    EXPECT_TRUE(view);
    return view ? to_json(*view).dump() : "";
  };
  std::string previous = view_text(morning);
  std::set<int> refreshed_by_time;
  // 08:00 was the primed minute, so checking starts at 08:01 and runs until 23:59.
  for (int minute = at(8, 1); minute < kMinutesPerDay; ++minute) {
    const LocalNow clock = clock_at("2026-03-10", minute);
    set_clock(clock);
    if (auto it = writes.find(minute); it != writes.end()) it->second(clock);
    run_minute();
    // take empties the log, so each minute is judged only by its own events.
    const bool refreshed = !events_.take().empty();
    const std::string now = view_text(clock);
    EXPECT_EQ(refreshed, now != previous) << "at minute " << minute;
    // Minutes with a write are left out, so the set holds only refreshes that the clock alone
    // caused.
    if (refreshed && !writes.contains(minute)) refreshed_by_time.insert(minute);
    previous = now;
  }
  // Among them: noon, the "later" running out, the first completion leaving the break's 90
  // minutes, the task-list evening, the quiet hours.
  EXPECT_THAT(refreshed_by_time,
              ::testing::IsSupersetOf({at(12, 0), at(12, 17), at(14, 36), at(18, 0), at(22, 0)}));
}

TEST_F(WorkerTest, WritesAMovedPlacementBackOnTheNextPass) {
  ASSERT_TRUE(ensure_float(services()));
  platform_.user_moves_window("float", Rect{100, 200, 300, 120});
  // Moving the window only marks the placement dirty. Nothing is stored until the worker's next
  // pass.
  EXPECT_TRUE(float_model().placement_dirty.load());
  EXPECT_EQ(setting("float.placement"), "<absent>");
  worker_->tick();
  EXPECT_FALSE(float_model().placement_dirty.load());
  auto saved = placement_from_json(setting("float.placement"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->x, 100);
  EXPECT_EQ(saved->y, 200);
  // The moved rectangle's width becomes the saved micro_width.
  EXPECT_EQ(saved->micro_width, 300);
}

TEST_F(WorkerTest, StepsAsideForAForeignFullScreenWindowOnly) {
  struct Case {
    const char* name;
    bool on_top;
    bool visible;
    bool foreign;
    bool covers;
    bool expected_on_top;
  };
  const Case cases[] = {
      {"full-screen video in front", true, true, true, true, false},
      {"maximised window with a title bar", true, true, true, false, true},
      {"our own window covering the screen", true, true, false, true, true},
      {"float hidden: nothing to do", true, false, true, true, true},
      {"not on top: nothing to do", false, true, true, true, false},
  };
  // Each case starts from a fresh float with stepped_aside cleared, so no case inherits the one
  // before it. The "not on top" case expects false only because float.onTop is off.
  for (const Case& c : cases) {
    if (platform_.window_exists("float")) {
      ASSERT_TRUE(platform_.close_window("float"));
    }
    float_model().stepped_aside.store(false);
    put_setting("float.onTop", c.on_top ? "true" : "false");
    ASSERT_TRUE(ensure_float(services()));
    if (c.visible) {
      ASSERT_TRUE(platform_.show_window("float"));
    }
    // The foreign window either covers the whole screen or does not. Without a foreign window, the
    // float itself holds focus.
    if (c.foreign) {
      platform_.set_foreign_foreground(FocusToken{"video"}, c.covers);
    } else {
      ASSERT_TRUE(platform_.focus_window("float"));
    }
    worker_->tick();
    EXPECT_EQ(platform_.window("float")->always_on_top, c.expected_on_top) << c.name;
  }

  // The video leaves full screen: the float returns to the top on the next pass.
  put_setting("float.onTop", "true");
  platform_.set_foreign_foreground(FocusToken{"video"}, true);
  worker_->tick();
  EXPECT_FALSE(platform_.window("float")->always_on_top);
  EXPECT_TRUE(float_model().stepped_aside.load());
  // Once the foreign window stops covering the screen, the next pass puts the float back on top
  // and clears stepped_aside.
  platform_.set_foreign_foreground(FocusToken{"video"}, false);
  worker_->tick();
  EXPECT_TRUE(platform_.window("float")->always_on_top);
  EXPECT_FALSE(float_model().stepped_aside.load());
}

TEST_F(WorkerTest, BringsAFloatOnAnUnpluggedMonitorBack) {
  platform_.set_monitors(
      {Monitor{Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1040}, 1.0, false},
       Monitor{Rect{1920, 0, 1920, 1080}, Rect{1920, 0, 1920, 1040}, 1.0, false}});
  ASSERT_TRUE(ensure_float(services()));
  ASSERT_TRUE(platform_.show_window("float"));
  // x 2500 lies on the right-hand monitor, which starts at 1920.
  platform_.user_moves_window("float", Rect{2500, 300, 280, 120});
  // The right-hand monitor is unplugged.
  platform_.set_monitors({Monitor{Rect{0, 0, 1920, 1080}, Rect{0, 0, 1920, 1040}, 1.0, false}});
  run_minute();
  // The float moves to the bottom-right corner of the remaining work area, 24 pixels in from each
  // edge: x = 1920 - 24 - 280 = 1616, and y = 1040 - 120 - 24 = 896, using the work area's 1040
  // height rather than the screen's 1080.
  const Rect expected{1920 - 24 - 280, 1040 - 120 - 24, 280, 120};
  EXPECT_EQ(platform_.window("float")->client, expected);
  // The float model's placement follows the move as well as the window does.
  EXPECT_EQ(float_model().placement().x, expected.x);
  EXPECT_EQ(float_model().placement().y, expected.y);
}

TEST_F(WorkerTest, RemindersFollowTheirWindowQuietHoursAndContent) {
  struct Case {
    const char* name;
    bool morning;
    int morning_at;
    bool evening;
    int evening_at;
    int quiet_start;
    int quiet_end;
    int tasks_due_tomorrow;
    bool undated_task;
    int first_evaluation;
    std::vector<std::string> expected_channels;  // in the order shown
    std::vector<std::string> expected_markers;   // "morning", "evening" written today
  };
  // In the first two cases, a first check at 10:30 still sends an 08:00 reminder, but a first
  // check at 11:30 neither sends it nor spends the day. The 22:00–07:00 quiet hours wrap past
  // midnight, and the last case checks a span that does not wrap.
  const Case cases[] = {
      {"started at 10:30 for an 08:00 reminder",
       true,
       at(8, 0),
       false,
       0,
       at(22, 0),
       at(7, 0),
       0,
       true,
       at(10, 30),
       {"morning"},
       {"morning"}},
      {"started at 11:30 for an 08:00 reminder",
       true,
       at(8, 0),
       false,
       0,
       at(22, 0),
       at(7, 0),
       0,
       true,
       at(11, 30),
       {},
       {}},
      {"21:30 evening reminder first evaluated at 22:10 in quiet hours",
       false,
       0,
       true,
       at(21, 30),
       at(22, 0),
       at(7, 0),
       1,
       false,
       at(22, 10),
       {},
       {}},
      {"quiet hours equal at both ends are none",
       false,
       0,
       true,
       at(23, 0),
       at(23, 0),
       at(23, 0),
       1,
       false,
       at(23, 30),
       {"evening"},
       {"evening"}},
      {"evening with nothing due tomorrow still spends the day",
       false,
       0,
       true,
       at(19, 0),
       at(22, 0),
       at(7, 0),
       0,
       true,
       at(19, 5),
       {},
       {"evening"}},
      {"morning with no task to name spends the day",
       true,
       at(8, 0),
       false,
       0,
       at(22, 0),
       at(7, 0),
       0,
       false,
       at(8, 0),
       {},
       {"morning"}},
      {"both due in one minute: morning first",
       true,
       at(18, 0),
       true,
       at(18, 0),
       at(22, 0),
       at(7, 0),
       2,
       true,
       at(18, 1),
       {"morning", "evening"},
       {"morning", "evening"}},
      {"inside quiet hours that do not wrap",
       true,
       at(12, 0),
       false,
       0,
       at(12, 0),
       at(13, 0),
       0,
       true,
       at(12, 30),
       {},
       {}},
  };
  // Each case gets its own folder, platform, notifications and runtime, so markers written by one
  // case cannot affect another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    HeadlessPlatform platform;
    testing::FakeNotifications fake;
    RuntimeOptions options;
    options.data_dir = dir.path();
    LocalNow now = clock_at("2026-03-10", c.first_evaluation);
    // The clock captures now by reference and nothing changes it, so every call within a case sees
    // the same instant.
    options.clock = [&now] { return now; };
    options.notifications = &fake;
    auto runtime = AppRuntime::open(platform, std::move(options));
    ASSERT_TRUE(runtime);
    AppState& app = (*runtime)->state();
    Preferences prefs;
    prefs.reminder_morning = c.morning;
    prefs.reminder_morning_minute = c.morning_at;
    prefs.reminder_evening = c.evening;
    prefs.reminder_evening_minute = c.evening_at;
    prefs.quiet_start_minute = c.quiet_start;
    prefs.quiet_end_minute = c.quiet_end;
    ASSERT_TRUE(app.with_store([&](Store& s) { return save_preferences(s, prefs); }));
    for (int i = 0; i < c.tasks_due_tomorrow; ++i) {
      ASSERT_TRUE((*runtime)
                      ->call("main", "add_task",
                             R"({"task":{"title":"Due )" + std::to_string(i) +
                                 R"(","dueDate":"2026-03-11"}})")
                      .ok);
    }
    if (c.undated_task) {
      ASSERT_TRUE((*runtime)->call("main", "add_task", R"({"task":{"title":"Write"}})").ok);
    }

    std::vector<std::string> channels;
    // evaluate_reminders returns the reminders to show, and only their channels are compared.
    for (const Reminder& r : evaluate_reminders(app, now)) channels.push_back(r.channel);
    EXPECT_EQ(channels, c.expected_channels);
    std::vector<std::string> markers;
    for (const char* channel : {"morning", "evening"}) {
      auto value =
          app.with_store([&](Store& s) { return get_setting(s, sent_marker_key(channel)); });
      // A marker counts only if it holds today's date, 2026-03-10.
      if (value && value->has_value() && **value == "2026-03-10") markers.push_back(channel);
    }
    EXPECT_EQ(markers, c.expected_markers);
    // A second check at the same instant finds each channel already spent for the day, whether or
    // not it showed anything.
    EXPECT_THAT(evaluate_reminders(app, now), IsEmpty()) << "at most once a day";
  }
}

TEST_F(WorkerTest, TheEveningReminderNamesTheBestTaskDueTomorrow) {
  Preferences prefs;
  prefs.reminder_evening = true;
  prefs.reminder_evening_minute = at(19, 0);
  save_prefs(prefs);
  add_task("Small", "2026-03-11");
  add_task("Important", "2026-03-11", 2);
  // This task is due the day after tomorrow, so it is not counted. That leaves 2 due tomorrow, and
  // the more important one is named first.
  add_task("Later", "2026-03-12", 2);
  set_clock(clock_at("2026-03-10", at(19, 30)));
  worker_->prime();
  run_minute();
  ASSERT_EQ(toasts_.size(), 1u);
  EXPECT_EQ(toasts_[0].title, "2 things are due tomorrow");
  EXPECT_EQ(toasts_[0].body, "First: Important");

  toasts_.clear();
  // On the next day, yesterday's marker does not stop the evening channel, and a single toast is
  // posted.
  set_clock(clock_at("2026-03-11", at(19, 30)));
  add_task("Alone", "2026-03-12");
  run_minute();
  ASSERT_EQ(toasts_.size(), 1u);
}

}  // namespace
}  // namespace kestro
