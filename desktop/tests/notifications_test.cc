// The reminder thread of the running program, built by the shared runtime over the headless
// platform: toasts arrive in order and never hold up the caller, the last eight stay clickable,
// a refused toast leaves one standard-error line, the blocked query answers the platform's
// setting and gives up after its time limit, and the test reminder speaks the resolved language.
#include "desktop/notify/notifications.h"

#include <atomic>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "core/store/store.h"
#include "core/testing/test_store.h"
#include "desktop/app/runtime.h"
#include "desktop/i18n/translate.h"
#include "desktop/notify/reminder_icon.h"
#include "desktop/platform/headless_platform.h"

namespace kestro {
namespace {

using testing::TempDir;

class NotificationsTest : public ::testing::Test {
 protected:
  NotificationsTest() {
    RuntimeOptions options;
    options.data_dir = dir_.path();
    auto runtime = AppRuntime::open(platform_, std::move(options));
    EXPECT_TRUE(runtime.has_value()) << (runtime ? "" : runtime.error());
    runtime_ = std::move(runtime).value();
  }

  Notifications& notifications() { return runtime_->reminders(); }

  void set_language(const std::string& value) {
    ASSERT_TRUE(
        runtime_->state().with_store([&](Store& s) { return set_setting(s, "language", value); }));
  }

  // Every message queued before this call has been handled when it returns: the thread works
  // through its one queue in order.
  void drain() { notifications().notifications_blocked(); }

  TempDir dir_;
  HeadlessPlatform platform_;
  std::unique_ptr<AppRuntime> runtime_;
};

TEST_F(NotificationsTest, ShowsEveryToastInOrderAndKeepsTheLastEightClickable) {
  for (int i = 1; i <= 10; ++i) {
    notifications().post_toast("title " + std::to_string(i), "body " + std::to_string(i));
  }
  drain();

  const std::vector<Notification> shown = platform_.notifications();
  ASSERT_EQ(shown.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(shown[i].title, "title " + std::to_string(i + 1));
    EXPECT_EQ(shown[i].body, "body " + std::to_string(i + 1));
    EXPECT_EQ(shown[i].icon_path, (dir_.path() / kReminderIconFile).string());
  }
  const auto kept = notifications().shown_toasts();
  ASSERT_EQ(kept.size(), kShownToastLimit);
  EXPECT_EQ(kept.front().title, "title 3");
  EXPECT_EQ(kept.back().title, "title 10");

  // The two oldest were released, so clicking them opens nothing; any of the last eight opens
  // the main window on one of the runtime's action threads.
  EXPECT_FALSE(notifications().notification_clicked(shown[0].id));
  EXPECT_FALSE(notifications().notification_clicked(shown[1].id));
  EXPECT_TRUE(notifications().notification_clicked(shown[2].id));
  runtime_->join_actions();
  EXPECT_TRUE(platform_.window_exists("main"));
}

TEST_F(NotificationsTest, WritesTheIconFileWhenTheThreadStarts) {
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / kReminderIconFile));
  drain();
  std::ifstream in(dir_.path() / kReminderIconFile, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const auto png = reminder_icon_png();
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(png.data()), png.size()));
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(NotificationsTest, RefusedToastLeavesOneLineOnStandardErrorAndTheThreadGoesOn) {
  platform_.fail("show_notification", "no notification server");
  ::testing::internal::CaptureStderr();
  notifications().post_toast("lost", "lost");
  drain();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "could not show a reminder: no notification server\n");
  EXPECT_TRUE(notifications().shown_toasts().empty());

  platform_.clear_failures();
  notifications().post_toast("kept", "kept");
  drain();
  ASSERT_EQ(notifications().shown_toasts().size(), 1u);
  EXPECT_EQ(notifications().shown_toasts()[0].title, "kept");
}

TEST_F(NotificationsTest, BlockedQueryAnswersThePlatformsReason) {
  for (NotificationBlock block : {NotificationBlock::kNone, NotificationBlock::kNoService,
                                  NotificationBlock::kRefused, NotificationBlock::kNone}) {
    platform_.set_notifications_blocked(block);
    EXPECT_EQ(notifications().notifications_blocked(), block);
  }
}

TEST_F(NotificationsTest, ToastsFromManyThreadsAllArrive) {
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) notifications().post_toast("t" + std::to_string(t), "b");
    });
  }
  for (auto& sender : senders) sender.join();
  drain();
  EXPECT_EQ(platform_.notifications().size(), 100u);
}

TEST_F(NotificationsTest, TestReminderSpeaksTheResolvedLanguage) {
  struct Case {
    const char* setting;  // none: never set
    const char* locale;
    const char* language;
  };
  const Case cases[] = {
      {nullptr, "en_US.UTF-8", "en"},
      {nullptr, "hr_HR.UTF-8", "hr"},
      {"system", "hr_HR", "hr"},
      {"en", "hr_HR.UTF-8", "en"},
      {"hr", "C", "hr"},
      {"system", "", "en"},
  };
  std::size_t expected_count = 0;
  for (const Case& c : cases) {
    if (c.setting) set_language(c.setting);
    platform_.set_locale(c.locale);
    EXPECT_EQ(notifications().language(), c.language);
    notifications().send_test_reminder();
    drain();
    const auto shown = platform_.notifications();
    ASSERT_EQ(shown.size(), ++expected_count);
    EXPECT_EQ(shown.back().title, translate(c.language, "settings.reminders.test.title"));
    EXPECT_EQ(shown.back().body, translate(c.language, "settings.reminders.test.body"));
  }
  EXPECT_EQ(translate("hr", "settings.reminders.test.title"), "Podsjetnici rade.");
}

// A notifier whose blocked query hangs until the test lets it go.
class HangingPlatform : public HeadlessPlatform {
 public:
  NotificationBlock notifications_blocked() override {
    entered_.store(true);
    release_.wait();
    return NotificationBlock::kRefused;
  }
  void release() { release_promise_.set_value(); }
  std::atomic<bool> entered_{false};

 private:
  std::promise<void> release_promise_;
  std::shared_future<void> release_ = release_promise_.get_future().share();
};

TEST(NotificationsTimeoutTest, BlockedQueryGivesUpAfterItsLimitAndToastsStillQueue) {
  TempDir dir;
  HangingPlatform platform;
  RuntimeOptions options;
  options.data_dir = dir.path();
  auto runtime = AppRuntime::open(platform, std::move(options));
  ASSERT_TRUE(runtime.has_value());
  Notifications* notifications = &(*runtime)->reminders();

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(notifications->notifications_blocked(), NotificationBlock::kNone);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(platform.entered_.load());
  EXPECT_GE(waited, kBlockedQueryTimeout);
  // Generous: the point is that the caller came back while the platform still hangs.
  EXPECT_LT(waited, kBlockedQueryTimeout + std::chrono::seconds(3));

  // The thread is stuck, yet posting returns at once; the toast shows once it is free again.
  notifications->post_toast("after", "the hang");
  EXPECT_TRUE(platform.notifications().empty());
  platform.release();
  runtime->reset();  // drains the queue and joins the thread
  ASSERT_EQ(platform.notifications().size(), 1u);
  EXPECT_EQ(platform.notifications()[0].title, "after");
}

}  // namespace
}  // namespace kestro
