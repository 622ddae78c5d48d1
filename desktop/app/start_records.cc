/*
 * Prepares each window's start record by dispatching two commands whose replies meet in a shared
 * Pending, and remembers, per window label, the events emitted since that preparation began. The
 * list is held until the page first speaks or its window closes. One mutex guards the whole map,
 * and event_emitted appends an event only once per label. So page_spoke returns the distinct
 * events in the order they were first emitted.
 */
#include "desktop/app/start_records.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace kestro {

namespace {

// Collects the two replies; the record is finished by whichever arrives last.
struct Pending {
  explicit Pending(std::shared_ptr<StartRecord> r) : record(std::move(r)) {}

  // Each reply is stored under the lock, and only the call that finds both present builds the
  // JSON; the record is finished outside the lock. Example: settings ok, today failed gives
  // {"settings":...}; both failed leaves json empty and the record is finished with none.
  void answer(bool settings, Reply reply) {
    std::optional<std::string> json;
    {
      std::lock_guard lock(mutex);
      (settings ? this->settings : today) = std::move(reply);
      if (!this->settings || !today) return;
      std::string members;
      auto add = [&](const char* name, const Reply& part) {
        if (!part.ok) return;
        if (!members.empty()) members += ',';
        members += std::string("\"") + name + "\":" + part.json;
      };
      add("settings", *this->settings);
      add("today", *today);
      if (!members.empty()) json = "{" + members + "}";
    }
    record->finish(std::move(json));
  }

  std::shared_ptr<StartRecord> record;
  std::mutex mutex;
  std::optional<Reply> settings;
  std::optional<Reply> today;
};

}  // namespace

std::shared_ptr<StartRecord> StartRecords::prepare(Dispatcher& dispatcher, std::string_view label) {
  auto record = std::make_shared<StartRecord>();
  {
    // Before the commands read anything: an event from now on may be newer than the record.
    std::lock_guard lock(mutex_);
    // A second prepare for the same label replaces its list, so events remembered for the earlier
    // record are dropped.
    missed_.insert_or_assign(std::string(label), std::vector<std::string>{});
  }
  // Both callbacks share this Pending, which keeps it and the record alive until the later reply
  // arrives.
  auto pending = std::make_shared<Pending>(record);
  dispatcher.dispatch(std::string(label), "get_app_settings", "{}",
                      [pending](Reply reply) { pending->answer(true, std::move(reply)); });
  dispatcher.dispatch(std::string(label), "get_today", R"({"available":null})",
                      [pending](Reply reply) { pending->answer(false, std::move(reply)); });
  return record;
}

void StartRecords::event_emitted(std::string_view event) {
  std::lock_guard lock(mutex_);
  for (auto& [label, events] : missed_) {
    // The linear search keeps each list free of duplicates: emitting A, B, A leaves [A, B].
    if (std::find(events.begin(), events.end(), event) == events.end()) {
      events.emplace_back(event);
    }
  }
}

std::vector<std::string> StartRecords::page_spoke(std::string_view label) {
  std::lock_guard lock(mutex_);
  auto it = missed_.find(label);
  if (it == missed_.end()) return {};
  // Erasing the entry stops remembering for this label; an unknown label answers an empty list.
  std::vector<std::string> events = std::move(it->second);
  missed_.erase(it);
  return events;
}

void StartRecords::window_closed(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = missed_.find(label); it != missed_.end()) missed_.erase(it);
}

}  // namespace kestro
