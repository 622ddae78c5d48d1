// The command layer's entry point: one call is a window label, a command name and one JSON
// object of named arguments, answered by exactly one Reply (also for unknown commands and
// refused windows). Handlers run on the dispatcher's own small worker pool (when it has one),
// never on the thread that delivers the call; events go to the AppServices' EventSink after the
// store lock is released and before the reply is delivered.
//
// Usage (front ends: GTK shell, kestro-cli, tests):
//   Dispatcher dispatcher(services);
//   Reply r = dispatcher.call("main", "add_task", R"({"task":{"title":"Tea"}})");
//   if (r.ok) puts(r.json.c_str()); else puts(r.error.c_str());
// and observe events through the EventSink given in AppServices (EventLog keeps them).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop/commands/command_table.h"
#include "desktop/state/services.h"

namespace kestro {

// One reply: on success `json` holds the result as JSON text ("null" for commands without a
// result); on failure `error` holds the one error text and `json` is empty.
struct Reply {
  bool ok = false;
  std::string json;
  std::string error;

  static Reply success(std::string json) { return {true, std::move(json), {}}; }
  static Reply failure(std::string error) { return {false, {}, std::move(error)}; }
  bool operator==(const Reply&) const = default;
};

class Dispatcher {
 public:
  // Starts `workers` threads; with none, every call runs on the thread that delivers it (a
  // one-command process such as kestro-cli, where starting a thread costs more than most
  // commands). `services` must outlive the dispatcher.
  explicit Dispatcher(AppServices services, std::size_t workers = 2);
  // Runs the calls already queued, then joins the workers.
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Delivers one call. `args_json` is the argument object as JSON text ("" counts as {}).
  // `done` receives the reply exactly once: at once on the calling thread when the command
  // is unknown or refused to `window` (or there are no workers), otherwise on a worker thread
  // after the handler ran.
  void dispatch(std::string window, std::string command, std::string args_json,
                std::function<void(Reply)> done);

  // dispatch() and wait for the reply. Never call it from inside a handler or an event sink
  // (a worker waiting for a worker can starve the pool).
  Reply call(std::string_view window, std::string_view command, std::string_view args_json);

 private:
  void work();
  // Runs one permitted call on a worker: arguments, handler, events, reply.
  void run(const CommandSpec& spec, const std::string& window, const std::string& args_json,
           const std::function<void(Reply)>& done);

  AppServices services_;
  const Permissions permissions_ = Permissions::from_table();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace kestro
