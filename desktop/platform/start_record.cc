/*
 * Keeps a record that is finished once and hands it to every callback queued for it, and splices a
 * JSON record into an HTML page as a script element.
 */
#include "desktop/platform/start_record.h"

#include <utility>

namespace kestro {

void StartRecord::finish(std::optional<std::string> json) {
  std::vector<Ready> waiting;
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
    json_ = std::move(json);
    // Taking the queue out under the lock runs each callback queued so far exactly once, and any
    // later when_finished call sees finished_ and answers at once.
    waiting.swap(waiting_);
  }
  // Outside the lock: a waiter may ask again (when_finished answers at once by then).
  for (const Ready& ready : waiting) ready(json_);
}

void StartRecord::when_finished(Ready ready) {
  {
    std::lock_guard lock(mutex_);
    if (!finished_) {
      waiting_.push_back(std::move(ready));
      return;
    }
  }
  // Reading json_ without the lock holds because finish never writes it again once finished_ is
  // set.
  ready(json_);
}

std::string inline_start_record(std::string_view html, std::string_view json) {
  std::string element =
      std::string("<script type=\"application/json\" id=\"") + kStartRecordElementId + "\">";
  element.reserve(element.size() + json.size() + 16);
  for (char c : json) {
    if (c == '<') {
      element += "\\u003c";  // "<" only ever occurs inside JSON strings
    } else {
      element += c;
    }
  }
  element += "</script>";
  const std::size_t head_end = html.find("</head>");
  // The element goes before the first "</head>", or is appended at the end of the page when there
  // is none.
  const std::size_t at = head_end == std::string_view::npos ? html.size() : head_end;
  std::string out;
  out.reserve(html.size() + element.size());
  out.append(html.substr(0, at)).append(element).append(html.substr(at));
  return out;
}

}  // namespace kestro
