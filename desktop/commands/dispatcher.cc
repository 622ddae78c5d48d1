#include "desktop/commands/dispatcher.h"

#include <future>

namespace kestro {

Dispatcher::Dispatcher(AppServices services, std::size_t workers) : services_(services) {
  if (workers == 0) workers = 1;
  for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

Dispatcher::~Dispatcher() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void Dispatcher::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and every queued call has run
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

void Dispatcher::dispatch(std::string window, std::string command, std::string args_json,
                          std::function<void(Reply)> done) {
  (void)window;
  (void)args_json;
  done(Reply::failure("unknown command " + command));
}

Reply Dispatcher::call(std::string_view window, std::string_view command,
                       std::string_view args_json) {
  std::promise<Reply> promise;
  auto future = promise.get_future();
  dispatch(std::string(window), std::string(command), std::string(args_json),
           [&promise](Reply reply) { promise.set_value(std::move(reply)); });
  return future.get();
}

}  // namespace kestro
