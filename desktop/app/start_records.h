// The start records of the pages: for a window whose page starts loading, the replies of the
// commands its first screen reads (get_app_settings, and get_today with no available time), run
// on the dispatcher's workers while the web process starts, so that the page draws its first
// frame from them instead of asking and waiting.
//
// A record is older than the page that reads it, and a page hears events only once its script
// listens: an event sent in between would be lost and leave the page on stale data. So every
// event emitted after a record's preparation began is remembered for that window until its page
// first speaks (by then it listens), and is sent to the pages again at that moment.
//
// Thread-safe: prepare and page_spoke come from the loop thread, events from any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/commands/dispatcher.h"
#include "desktop/platform/start_record.h"

namespace kestro {

class StartRecords {
 public:
  // Starts preparing the record of the page of window `label`. The record is the JSON object
  // {"settings": <get_app_settings>, "today": <get_today>}, without the member whose command
  // failed; none when both failed.
  std::shared_ptr<StartRecord> prepare(Dispatcher& dispatcher, std::string_view label);
  // Every event the pages are sent passes here.
  void event_emitted(std::string_view event);
  // The page of `label` sent its first message: answers the events it may have missed, in the
  // order first emitted, each once, and stops remembering for it.
  std::vector<std::string> page_spoke(std::string_view label);
  // The window is gone; its page will not speak.
  void window_closed(std::string_view label);

 private:
  std::mutex mutex_;
  // Per window whose page may not listen yet: the events emitted since its record began.
  std::map<std::string, std::vector<std::string>, std::less<>> missed_;
};

}  // namespace kestro
