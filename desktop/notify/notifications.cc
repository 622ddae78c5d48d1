#include "desktop/notify/notifications.h"

#include <pthread.h>

#include <cstdio>
#include <fstream>
#include <system_error>
#include <utility>

#include "desktop/i18n/native_language.h"
#include "desktop/i18n/translate.h"
#include "desktop/notify/reminder_icon.h"

namespace kestro {

// A toast the reminder thread keeps alive. A click is honoured only while its toast is in the
// list of the last kShownToastLimit, which is what the platform's notification centre does
// with a toast object that was released.
struct Notifications::Shown {
  std::uint64_t id;
  std::string title;
  std::string body;
};

namespace {

// Written on every start so that a deleted or damaged icon heals itself; failures only cost the
// icon, never the toast.
void write_icon(const std::filesystem::path& data_dir) {
  std::ofstream out(data_dir / kReminderIconFile, std::ios::binary | std::ios::trunc);
  const auto png = reminder_icon_png();
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}  // namespace

Notifications::Notifications(AppState& state, Platform& platform, std::filesystem::path data_dir,
                             std::function<void()> open_main)
    : state_(state),
      platform_(platform),
      data_dir_(std::move(data_dir)),
      open_main_(std::move(open_main)) {}

Notifications::~Notifications() {
  {
    std::lock_guard lock(queue_mutex_);
    closed_ = true;
  }
  queue_ready_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool Notifications::ensure_started() {
  std::call_once(start_once_, [this] {
    try {
      thread_ = std::thread(&Notifications::run, this);
    } catch (const std::system_error& e) {
      std::fprintf(stderr, "could not start the reminder thread: %s\n", e.what());
    }
  });
  return thread_.joinable();
}

void Notifications::post_toast(std::string title, std::string body) {
  if (!ensure_started()) return;
  {
    std::lock_guard lock(queue_mutex_);
    if (closed_) return;
    queue_.emplace_back(Toast{std::move(title), std::move(body)});
  }
  queue_ready_.notify_one();
}

NotificationBlock Notifications::notifications_blocked() {
  if (!ensure_started()) return NotificationBlock::kNone;
  auto reply = std::make_shared<std::promise<NotificationBlock>>();
  std::future<NotificationBlock> answer = reply->get_future();
  {
    std::lock_guard lock(queue_mutex_);
    if (closed_) return NotificationBlock::kNone;
    queue_.emplace_back(BlockedQuery{std::move(reply)});
  }
  queue_ready_.notify_one();
  if (answer.wait_for(kBlockedQueryTimeout) != std::future_status::ready) {
    return NotificationBlock::kNone;
  }
  return answer.get();
}

std::vector<Notifications::ShownToast> Notifications::shown_toasts() const {
  std::lock_guard lock(shown_mutex_);
  std::vector<ShownToast> out;
  out.reserve(shown_.size());
  for (const auto& toast : shown_) out.push_back({toast->title, toast->body});
  return out;
}

void Notifications::run() {
  // Linux keeps thread names to 15 characters.
  pthread_setname_np(pthread_self(), "kestro-reminder");
  write_icon(data_dir_);

  for (;;) {
    Message message;
    {
      std::unique_lock lock(queue_mutex_);
      queue_ready_.wait(lock, [this] { return closed_ || !queue_.empty(); });
      // Closing drains: what was queued before the owner went away is still handled.
      if (queue_.empty()) return;
      message = std::move(queue_.front());
      queue_.pop_front();
    }
    if (auto* toast = std::get_if<Toast>(&message)) {
      show(*toast);
    } else {
      // The waiter may have given up already; the promise's shared state outlives it.
      auto& query = std::get<BlockedQuery>(message);
      query.reply->set_value(platform_.notifications_blocked());
    }
  }
}

void Notifications::show(const Toast& toast) {
  auto shown = std::make_shared<Shown>(Shown{next_id_++, toast.title, toast.body});
  Notification notification;
  notification.id = shown->id;
  notification.title = toast.title;
  notification.body = toast.body;
  notification.icon_path = (data_dir_ / kReminderIconFile).string();

  auto result = platform_.show_notification(notification);
  if (!result) {
    std::fprintf(stderr, "could not show a reminder: %s\n", result.error().c_str());
    return;
  }
  std::lock_guard lock(shown_mutex_);
  shown_.push_back(std::move(shown));
  if (shown_.size() > kShownToastLimit) shown_.pop_front();
}

bool Notifications::notification_clicked(std::uint64_t id) {
  bool live = false;
  {
    std::lock_guard lock(shown_mutex_);
    for (const auto& shown : shown_) live = live || shown->id == id;
  }
  if (live && open_main_) open_main_();
  return live;
}

std::string Notifications::language() {
  return resolve_language(state_, platform_);
}

void Notifications::send_test_reminder() {
  const std::string lang = language();
  post_toast(kestro::translate(lang, "settings.reminders.test.title"),
             kestro::translate(lang, "settings.reminders.test.body"));
}

}  // namespace kestro
