// A whole year of the background worker's minute work, minute by minute, over a real store and
// a clock the test advances, in three zones whose days are not always 24 hours long: Zagreb
// (DST in March and October), Santiago (the clocks change at midnight, so some days begin at
// 01:00) and Lord Howe (a 30-minute DST shift). The preferences change every day through four
// shapes: reminders near midnight, quiet hours that wrap, quiet hours equal at both ends, a
// reminder inside quiet hours. Checked for every local day against the reminder rules, not
// against the code: each channel fires at most once, only in its 180 minutes and outside quiet
// hours, morning before evening; the morning one names a task or movement, the evening one
// only tasks that are due tomorrow; a channel's day is spent exactly when it had a minute to
// fire in; the pages hear of the new day at the first minute evaluation after midnight.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "desktop/background/reminders.h"
#include "desktop/tests/worker_fixture.h"

namespace kestro {
namespace {

using testing::TempDir;

// The process's zone for the life of the object; the clock reads it through TZ.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// A year of marker and preference writes would mostly wait on the disk's flushes; a folder in
// memory has none. Falls back to the ordinary temporary folder.
class MemoryDir {
 public:
  MemoryDir() {
    std::error_code ec;
    if (!std::filesystem::is_directory("/dev/shm", ec)) return;
    std::string name = "/dev/shm/kestro-year-XXXXXX";
    if (::mkdtemp(name.data())) path_ = name;
  }
  ~MemoryDir() {
    std::error_code ec;
    if (path_) std::filesystem::remove_all(*path_, ec);
  }
  std::filesystem::path path() const { return path_ ? *path_ : fallback_.path(); }

 private:
  TempDir fallback_;
  std::optional<std::filesystem::path> path_;
};

constexpr int kMinutesPerDay = 1440;

struct Shape {
  const char* name;
  int morning;
  int evening;
  int quiet_start;
  int quiet_end;
};

// One shape per day, in turn.
constexpr Shape kShapes[] = {
    {"ordinary day, quiet hours wrap", 8 * 60, 21 * 60 + 30, 22 * 60, 7 * 60},
    {"reminders at midnight, no quiet hours", 23 * 60 + 50, 5, 10 * 60, 10 * 60},
    {"morning inside quiet hours, evening always quiet", 6 * 60 + 30, 23 * 60, 22 * 60, 7 * 60},
    {"midnight and the last minute, quiet hours that do not wrap", 0, 23 * 60 + 59, 60, 5 * 60},
};

bool quiet(int minute, const Shape& shape) {
  if (shape.quiet_start == shape.quiet_end) return false;
  if (shape.quiet_start < shape.quiet_end) {
    return minute >= shape.quiet_start && minute < shape.quiet_end;
  }
  return minute >= shape.quiet_start || minute < shape.quiet_end;
}

int scheduled(const Shape& shape, const std::string& channel) {
  return channel == "morning" ? shape.morning : shape.evening;
}

struct Shown {
  std::string channel;
  int minute;
  Reminder reminder;
};

// What happened on one local day.
struct Day {
  const Shape* shape = nullptr;
  std::vector<Shown> shown;
  std::vector<bool> minutes = std::vector<bool>(kMinutesPerDay);  // evaluated minutes of day
  std::set<std::string> marked;  // channels whose marker took this day's date
  int marker_moves = 0;
  bool data_changed_first = false;  // at the day's first evaluation
};

class SimulatedYearTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SimulatedYearTest, RemindersKeepTheirRulesEveryDay) {
  ZoneScope zone(GetParam());
  MemoryDir dir;
  HeadlessPlatform platform;
  EventLog events;
  testing::FakeNotifications notifications;
  LocalNow clock;
  RuntimeOptions options;
  options.data_dir = dir.path();
  options.clock = [&clock] { return clock; };
  options.extra_events = &events;
  options.notifications = &notifications;
  auto runtime = AppRuntime::open(platform, std::move(options));
  ASSERT_TRUE(runtime);
  AppState& state = (*runtime)->state();

  std::vector<Shown> shown_now;
  // The product's minute work, with the store's folder watched as the program does.
  BackgroundWorker worker((*runtime)->services(),
                          [&](const Reminder& reminder, std::string, std::string) {
                            shown_now.push_back(Shown{reminder.channel, 0, reminder});
                          },
                          dir.path());

  // A task due every third day, so that some evenings have something due tomorrow and some
  // have two things; and one without a date, so that most mornings have a task to name. As a
  // person would, tasks are written down a few days ahead and cleared away once overdue.
  const DayNumber first_day = *parse_date("2026-01-01");
  // Local midnight of 2026-01-01 lies within a day of the UTC one in every zone.
  const EpochMs start = first_day * kMsPerDay - kMsPerDay;
  const EpochMs end = (first_day + 366) * kMsPerDay + kMsPerDay;
  clock = local_now_at(start, GetParam());
  std::map<std::string, int> due_count;
  std::map<std::string, std::vector<std::string>> ids_by_due;
  auto add = [&](const std::string& title, const std::string& due) {
    Json task = {{"title", title}};
    if (!due.empty()) task["dueDate"] = due;
    const Reply reply = (*runtime)->call("main", "add_task", Json{{"task", task}}.dump());
    ASSERT_TRUE(reply.ok) << reply.error;
    if (due.empty()) return;
    ++due_count[due];
    ids_by_due[due].push_back(Json::parse(reply.json).get<std::string>());
  };
  DayNumber next_due = first_day;
  auto plan_ahead = [&](DayNumber today) {
    for (; next_due <= today + 3 && next_due < first_day + 370; next_due += 3) {
      add("Due " + format_date(next_due), format_date(next_due));
      if ((next_due - first_day) % 9 == 0)
        add("Also due " + format_date(next_due), format_date(next_due));
    }
    const std::string yesterday = format_date(today - 1);
    while (!ids_by_due.empty() && ids_by_due.begin()->first < yesterday) {
      for (const std::string& id : ids_by_due.begin()->second) {
        const Reply reply = (*runtime)->call("main", "delete_task", Json{{"id", id}}.dump());
        ASSERT_TRUE(reply.ok) << reply.error;
      }
      ids_by_due.erase(ids_by_due.begin());
    }
  };
  add("Undated", "");

  std::map<std::string, Day> days;
  std::map<std::string, std::string> markers = {{"morning", ""}, {"evening", ""}};
  // A marker only ever takes the date of the day it fired on, so reading both once a day,
  // before the next day's first evaluation, sees every move.
  auto read_markers = [&](Day& day, const std::string& date) {
    for (const char* channel : {"morning", "evening"}) {
      auto value =
          state.with_store([&](Store& s) { return get_setting(s, sent_marker_key(channel)); });
      ASSERT_TRUE(value);
      const std::string text = value->value_or("");
      if (text == markers[channel]) continue;
      markers[channel] = text;
      ++day.marker_moves;
      EXPECT_EQ(text, date) << "a marker only ever takes today's date";
      day.marked.insert(channel);
    }
  };
  std::string previous_today;
  Day* day = nullptr;
  std::size_t shape_index = 0;

  worker.prime();
  for (EpochMs now = start; now < end; now += kMsPerMinute) {
    clock = local_now_at(now, GetParam());
    const bool new_day = clock.today != previous_today;
    if (new_day) {
      if (day) read_markers(*day, previous_today);
      // The platform's call log would hold a year of window queries; no check here reads it.
      platform.take_calls();
      plan_ahead(*parse_date(clock.today));
      // The day's preferences are in place before its first minute evaluation.
      const Shape& shape = kShapes[shape_index++ % std::size(kShapes)];
      Preferences prefs;
      prefs.reminder_morning = true;
      prefs.reminder_morning_minute = shape.morning;
      prefs.reminder_evening = true;
      prefs.reminder_evening_minute = shape.evening;
      prefs.quiet_start_minute = shape.quiet_start;
      prefs.quiet_end_minute = shape.quiet_end;
      ASSERT_TRUE(state.with_store([&](Store& s) { return save_preferences(s, prefs); }));
      day = &days[clock.today];
      day->shape = &shape;
    }
    shown_now.clear();
    worker.minute();

    day->minutes[clock.minute_of_day] = true;
    const std::vector<std::string> emitted = events.take();
    if (new_day && !previous_today.empty()) {
      day->data_changed_first =
          std::find(emitted.begin(), emitted.end(), "kestro://data-changed") != emitted.end();
    }
    for (Shown& s : shown_now) {
      s.minute = clock.minute_of_day;
      day->shown.push_back(s);
    }
    previous_today = clock.today;
  }
  read_markers(*day, previous_today);

  int mornings = 0, evenings = 0;
  for (const auto& [date, day] : days) {
    SCOPED_TRACE(std::string(GetParam()) + " " + date + " (" + day.shape->name + ")");
    const DayNumber today = *parse_date(date);
    if (date != days.begin()->first) {
      EXPECT_TRUE(day.data_changed_first) << "new day unheard";
    }
    EXPECT_LE(day.marker_moves, 2) << "each marker moves at most once a day";
    std::map<std::string, int> fired;
    for (std::size_t i = 0; i < day.shown.size(); ++i) {
      const Shown& s = day.shown[i];
      ++fired[s.channel];
      const int at = scheduled(*day.shape, s.channel);
      EXPECT_GE(s.minute, at) << s.channel;
      EXPECT_LE(s.minute, at + kReminderWindowMinutes) << s.channel;
      EXPECT_FALSE(quiet(s.minute, *day.shape)) << s.channel << " in quiet hours";
      if (i > 0 && day.shown[i - 1].minute == s.minute) {
        EXPECT_EQ(day.shown[i - 1].channel, "morning") << "morning comes first";
      }
      if (s.channel == "morning") {
        ++mornings;
        EXPECT_TRUE(s.reminder.title_key.starts_with("next.task.") ||
                    s.reminder.title_key.starts_with("next.move."))
            << s.reminder.title_key;
      } else {
        ++evenings;
        const int due = due_count[format_date(today + 1)];
        EXPECT_GT(due, 0) << "an evening reminder with nothing due tomorrow";
        if (due > 1) {
          EXPECT_EQ(s.reminder.params.value("count", 0), due);
        }
      }
    }
    for (const char* channel : {"morning", "evening"}) {
      EXPECT_LE(fired[channel], 1) << channel << " fired twice";
      // The day is spent exactly when some evaluated minute was inside the window and
      // outside quiet hours.
      const int at = scheduled(*day.shape, channel);
      bool had_a_minute = false;
      for (int minute = 0; minute < kMinutesPerDay; ++minute) {
        had_a_minute =
            had_a_minute || (day.minutes[minute] && minute >= at &&
                             minute <= at + kReminderWindowMinutes && !quiet(minute, *day.shape));
      }
      EXPECT_EQ(day.marked.contains(channel), had_a_minute) << channel;
      if (std::string(channel) == "evening" && had_a_minute) {
        EXPECT_EQ(fired[channel] == 1, due_count[format_date(today + 1)] > 0);
      }
    }
  }
  EXPECT_GE(days.size(), 366u);
  // The year is not vacuous: reminders of both kinds were shown many times.
  EXPECT_GT(mornings, 100);
  EXPECT_GT(evenings, 50);
}

INSTANTIATE_TEST_SUITE_P(Zones, SimulatedYearTest,
                         ::testing::Values("Europe/Zagreb", "America/Santiago",
                                           "Australia/Lord_Howe"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '/') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace kestro
