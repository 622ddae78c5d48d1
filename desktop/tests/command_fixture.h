// A whole command layer over a real store in a temporary folder, the headless platform and
// a fixed clock, for the command, settings and float suites.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/test_store.h"
#include "desktop/app/runtime.h"
#include "desktop/commands/dispatcher.h"
#include "desktop/i18n/translate.h"
#include "desktop/platform/headless_platform.h"
#include "desktop/state/event_log.h"

namespace kestro {

// Lets gtest print a Reply in failure messages: a success shows as ok followed by its JSON, a
// failure as error followed by its text in double quotes.
inline void PrintTo(const Reply& reply, std::ostream* out) {
  *out << (reply.ok ? "ok " + reply.json : "error \"" + reply.error + "\"");
}

}  // namespace kestro

namespace kestro::testing {

// Notifications without a reminder thread: the blocked answer is chosen by the test.
class FakeNotifications : public NotificationPort {
 public:
  // Counts every query before answering, so a test can check both the answer it set in blocked and
  // how many times the layer asked.
  NotificationBlock notifications_blocked() override {
    blocked_queries.fetch_add(1);
    return blocked.load();
  }
  void send_test_reminder() override { test_reminders.fetch_add(1); }

  // Atomic so that a handler running on a dispatcher worker and the test thread can read and write
  // these without a lock.
  std::atomic<NotificationBlock> blocked{NotificationBlock::kNone};
  std::atomic<int> blocked_queries{0};
  std::atomic<int> test_reminders{0};
};

class CommandTest : public ::testing::Test {
 protected:
  // Opens the full runtime on the temporary folder, with a clock pinned to 2025-03-10 and the
  // fixture's event log and fake notifications put in place of the real ones.
  CommandTest() {
    RuntimeOptions options;
    options.data_dir = dir_.path();
    options.clock = [] { return clock_at("2025-03-10", 600); };
    options.extra_events = &events_;
    options.notifications = &notifications_;
    auto runtime = AppRuntime::open(platform_, std::move(options));
    // EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a constructor;
    // the error text is printed only when opening failed.
    EXPECT_TRUE(runtime.has_value()) << (runtime ? "" : runtime.error());
    runtime_ = std::move(runtime).value();
    // These three are borrowed from runtime_ and stay valid only while it lives.
    state_ = &runtime_->state();
    services_ = &runtime_->services();
    dispatcher_ = &runtime_->dispatcher();
  }

  Reply call(std::string_view window, std::string_view command, std::string_view args = "{}") {
    return dispatcher_->call(window, command, args);
  }
  // A call that must succeed; returns its JSON.
  std::string ok(std::string_view window, std::string_view command, std::string_view args = "{}") {
    Reply reply = call(window, command, args);
    EXPECT_TRUE(reply.ok) << command << " " << args << ": " << reply.error;
    return reply.json;
  }
  // Takes the log's contents, so each call sees only the events emitted since the previous one;
  // the suites rely on this to check each step on its own.
  std::vector<std::string> events() { return events_.take(); }
  std::string setting(const std::string& key) {
    // The outer result is empty when the store access fails and the inner one when the key is
    // unset; both read as <absent>.
    auto value = state_->with_store([&](Store& s) { return get_setting(s, key); });
    return value && value->has_value() ? **value : "<absent>";
  }
  void put_setting(const std::string& key, const std::string& value) {
    // An ASSERT inside a helper returns only from the helper, but it still marks the test as
    // failed.
    ASSERT_TRUE(state_->with_store([&](Store& s) { return set_setting(s, key, value); }));
  }

  // Declared before runtime_ so they are built before it and destroyed after it, because the
  // runtime holds references to the folder, platform, log and notifications.
  TempDir dir_;
  HeadlessPlatform platform_;
  EventLog events_;
  FakeNotifications notifications_;
  std::unique_ptr<AppRuntime> runtime_;
  AppState* state_ = nullptr;
  FloatModel& float_model() { return runtime_->float_model(); }
  AppServices* services_ = nullptr;
  Dispatcher* dispatcher_ = nullptr;
};

// Event names as they appear in events(), compared by the suites.
inline const std::string kData = "kestro://data-changed";
inline const std::string kSettings = "kestro://settings-changed";
inline const std::string kOpenView = "kestro://open-view";

}  // namespace kestro::testing
