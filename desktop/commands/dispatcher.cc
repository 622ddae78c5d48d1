/*
 * Runs permitted command calls either inline or on a pool of threads fed from one queue guarded by
 * mutex_ and signalled through wake_. dispatch() screens the name and the window, then queues a
 * task that calls run(), which parses the arguments, runs the handler, emits the spec's events and
 * hands the single reply to done.
 */
#include "desktop/commands/dispatcher.h"

#include <future>

namespace kestro {

Dispatcher::Dispatcher(AppServices services, std::size_t workers) : services_(services) {
  // Each thread runs work() on this object; the other members are already initialised because
  // workers_ is declared last.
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
    // The task runs with the lock released, so other threads can queue and take calls meanwhile.
    task();
  }
}

void Dispatcher::dispatch(std::string window, std::string command, std::string args_json,
                          std::function<void(Reply)> done) {
  const CommandSpec* spec = find_command(command);
  if (!spec) {
    done(Reply::failure("unknown command `" + command + "`"));
    return;
  }
  if (!permissions_.allows(window, command)) {
    done(Reply::failure("command `" + command + "` is not allowed in window `" + window + "`"));
    return;
  }
  if (workers_.empty()) {
    run(*spec, window, args_json, done);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // spec points into the static table and stays valid; window, arguments and done are moved into
    // the task so they outlive this call.
    queue_.push_back([this, spec, window = std::move(window), args_json = std::move(args_json),
                      done = std::move(done)] { run(*spec, window, args_json, done); });
  }
  wake_.notify_one();
}

void Dispatcher::run(const CommandSpec& spec, const std::string& window,
                     const std::string& args_json, const std::function<void(Reply)>& done) {
  Reply reply;
  try {
    auto args = Args::parse(spec.name, args_json);
    if (!args) {
      reply = Reply::failure(std::move(args).error());
    } else {
      CommandCall call{services_, window, *args};
      CommandResult result = spec.handler(call);
      if (!result) {
        reply = Reply::failure(std::move(result).error());
      } else {
        // Texts from the store may hold bytes that are not UTF-8 (another client wrote
        // them); they are replaced rather than failing the whole reply.
        reply = Reply::success(result->dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
        // Events go out in the table's order and before done receives the reply, so listeners see
        // the change first.
        for (std::string_view event : spec.after_success) {
          if (!event.empty()) services_.events.emit(event);
        }
      }
    }
  } catch (const std::exception& e) {
    // Nothing may escape a worker; the page still gets its one reply.
    reply = Reply::failure(std::string("internal error: ") + e.what());
  }
  done(std::move(reply));
}

Reply Dispatcher::call(std::string_view window, std::string_view command,
                       std::string_view args_json) {
  std::promise<Reply> promise;
  auto future = promise.get_future();
  dispatch(std::string(window), std::string(command), std::string(args_json),
           [&promise](Reply reply) { promise.set_value(std::move(reply)); });
  // Blocks until done fills the promise, which lives on this frame; dispatch calls done exactly
  // once, on this thread or on a worker.
  return future.get();
}

}  // namespace kestro
