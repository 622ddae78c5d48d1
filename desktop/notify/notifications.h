// Reminders on screen: the reminder thread ("kestro-reminders") that alone talks to the
// platform's notifier, fed through one queue by any thread, plus the native language choice
// and the test reminder. One Notifications object lives beside AppState for the life of the
// program (it is the NotificationPort of AppServices); its thread starts on first use and is
// joined when the object is destroyed. Every public member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "desktop/platform/platform.h"
#include "desktop/state/app_state.h"
#include "desktop/state/services.h"

namespace kestro {

// The icon file that notifications show, written into the data directory when the reminder
// thread starts. The name is a contract with the notification identity.
inline constexpr const char* kReminderIconFile = "reminder-icon.png";
// How many shown toasts stay alive, and so clickable, at once.
inline constexpr std::size_t kShownToastLimit = 8;
// The longest that notifications_blocked keeps its caller waiting.
inline constexpr std::chrono::milliseconds kBlockedQueryTimeout{2000};

class Notifications : public NotificationPort {
 public:
  // `state` and `platform` must outlive this object. `data_dir` receives the icon file.
  // `open_main` runs when the user clicks a live toast, on the thread that reports the click
  // (the loop thread): it must hand the window action to a thread of its own.
  Notifications(AppState& state, Platform& platform, std::filesystem::path data_dir,
                std::function<void()> open_main);
  // Closes the queue; the thread shows what is still queued, answers pending queries, and ends.
  ~Notifications() override;
  Notifications(const Notifications&) = delete;
  Notifications& operator=(const Notifications&) = delete;

  // Queues a toast with two text lines and returns at once. Safe from any thread; never fails
  // towards the caller: a toast the platform refuses leaves one line on standard error,
  // "could not show a reminder: " plus the platform's description, and nothing else.
  void post_toast(std::string title, std::string body);

  // Whether and why the platform blocks our notifications. Waits for the reminder thread's
  // answer at most kBlockedQueryTimeout; no answer in time, or any failure, gives kNone.
  NotificationBlock notifications_blocked() override;

  // The language for native texts now, "en" or "hr" (see native_language.h).
  std::string language();
  // The send_test_reminder command: the test title and body in the native language, posted
  // whatever the reminder switches and quiet hours say. Returns at once; never fails.
  void send_test_reminder() override;

  // The platform reported a click on notification `id`: runs open_main when that toast is
  // still live. Answers whether it was.
  bool notification_clicked(std::uint64_t id);

  // Title and body of the toasts the thread keeps alive, oldest first (at most
  // kShownToastLimit). For tests and diagnostics.
  struct ShownToast {
    std::string title;
    std::string body;
  };
  std::vector<ShownToast> shown_toasts() const;

 private:
  struct Toast {
    std::string title;
    std::string body;
  };
  struct BlockedQuery {
    std::shared_ptr<std::promise<NotificationBlock>> reply;
  };
  using Message = std::variant<Toast, BlockedQuery>;
  struct Shown;

  // False when the thread could not be started; messages are then dropped.
  bool ensure_started();
  void run();
  void show(const Toast& toast);

  AppState& state_;
  Platform& platform_;
  const std::filesystem::path data_dir_;
  const std::function<void()> open_main_;

  std::once_flag start_once_;
  std::thread thread_;

  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<Message> queue_;
  bool closed_ = false;

  // Written only by the reminder thread; the lock lets shown_toasts() read it from elsewhere.
  mutable std::mutex shown_mutex_;
  std::deque<std::shared_ptr<Shown>> shown_;
  std::uint64_t next_id_ = 1;  // reminder thread only
};

}  // namespace kestro
