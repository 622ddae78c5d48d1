// EventLog: an EventSink that keeps every emitted event in order, for kestro-cli and tests.
// Thread-safe; take() hands the events over and empties the log.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/state/events.h"

namespace kestro {

class EventLog : public EventSink {
 public:
  void emit(std::string_view event) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(event);
  }
  // The events emitted since the last take, oldest first.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> events_;
};

}  // namespace kestro
