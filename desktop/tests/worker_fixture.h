// The background worker over a real store in a temporary folder, the headless platform and a
// clock the test sets, with every toast it posts kept in order.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/preferences.h"
#include "core/store/tasks.h"
#include "core/testing/test_store.h"
#include "desktop/app/program.h"
#include "desktop/app/runtime.h"
#include "desktop/background/worker.h"
#include "desktop/platform/headless_platform.h"
#include "desktop/state/event_log.h"
#include "desktop/tests/command_fixture.h"

namespace kestro::testing {

class WorkerTest : public ::testing::Test {
 protected:
  struct Toast {
    std::string title;
    std::string body;
  };

  WorkerTest() {
    RuntimeOptions options;
    options.data_dir = dir_.path();
    options.clock = [this] {
      std::lock_guard lock(clock_mutex_);
      return real_clock_ ? now_local() : clock_;
    };
    options.extra_events = &events_;
    options.notifications = &notifications_;
    auto runtime = AppRuntime::open(platform_, std::move(options));
    EXPECT_TRUE(runtime.has_value());
    runtime_ = std::move(runtime).value();
    worker_.emplace(
        runtime_->services(),
        [this](const Reminder&, std::string title, std::string body) {
          toasts_.push_back(Toast{std::move(title), std::move(body)});
        },
        dir_.path());
    listener_.emplace(*runtime_);
    platform_.set_listener(&*listener_);
  }
  ~WorkerTest() override { platform_.set_listener(nullptr); }

  void set_clock(const LocalNow& clock) {
    std::lock_guard lock(clock_mutex_);
    clock_ = clock;
  }
  AppState& state() { return runtime_->state(); }
  FloatModel& float_model() { return runtime_->float_model(); }
  AppServices& services() { return runtime_->services(); }

  void save_prefs(const Preferences& prefs) {
    ASSERT_TRUE(state().with_store([&](Store& s) { return save_preferences(s, prefs); }));
  }
  std::string setting(const std::string& key) {
    auto value = state().with_store([&](Store& s) { return get_setting(s, key); });
    return value && value->has_value() ? **value : "<absent>";
  }
  void put_setting(const std::string& key, const std::string& value) {
    ASSERT_TRUE(state().with_store([&](Store& s) { return set_setting(s, key, value); }));
  }
  // Adds an open task through the command layer, as a page would.
  void add_task(const std::string& title, const std::string& due = "", int importance = 1) {
    Json task = {{"title", title}, {"importance", importance}};
    if (!due.empty()) task["dueDate"] = due;
    Reply reply = runtime_->call("main", "add_task", Json{{"task", task}}.dump());
    ASSERT_TRUE(reply.ok) << reply.error;
  }
  // A wake at a minute boundary: the short pass, then the minute's work.
  void run_minute() {
    worker_->tick();
    worker_->minute();
  }

  TempDir dir_;
  HeadlessPlatform platform_;
  EventLog events_;
  FakeNotifications notifications_;
  std::mutex clock_mutex_;
  LocalNow clock_ = clock_at("2026-03-10", 600);
  bool real_clock_ = false;  // the system's clock and zone instead of clock_
  std::unique_ptr<AppRuntime> runtime_;
  std::vector<Toast> toasts_;
  std::optional<BackgroundWorker> worker_;
  std::optional<ProgramListener> listener_;
};

}  // namespace kestro::testing
