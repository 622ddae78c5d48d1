// StartRecord: what a page needs for its first frame (the replies of the commands its first
// screen reads), prepared by the program while the page's web process starts and delivered with
// the page, so that the first frame draws real content without asking first. The program
// finishes it once, from any thread; the backend waits for it without blocking its loop.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro {

class StartRecord {
 public:
  // Receives the record's JSON text, or none when it could not be prepared (the page then asks
  // for everything itself).
  using Ready = std::function<void(const std::optional<std::string>& json)>;

  // Any thread; the first call wins, later ones are ignored.
  void finish(std::optional<std::string> json);
  // `ready` runs once with the finished record: at once on the calling thread when it is
  // finished already, else on the thread that finishes it.
  void when_finished(Ready ready);

 private:
  std::mutex mutex_;
  bool finished_ = false;
  std::optional<std::string> json_;
  std::vector<Ready> waiting_;
};

// The id of the element that carries the record in the page: a contract with the page.
inline constexpr const char* kStartRecordElementId = "kestro-start";

// `html` with the record `json` inlined as <script type="application/json" id="kestro-start">
// at the end of its head (else at its very end). Every "<" of the JSON is written as \u003c, so
// no text in the record can end the element or open another.
std::string inline_start_record(std::string_view html, std::string_view json);

}  // namespace kestro
