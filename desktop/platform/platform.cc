/*
 * Computes the web view's page zoom from the font DPI, and holds the one answer that all copies of
 * a PageReply share: resolve and reject take it under a lock, so only the first reaches the page.
 */
#include "desktop/platform/platform.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace kestro {

double page_zoom_for_font_dpi(double dpi) {
  // The negated test also sends NaN to 1.
  if (!(dpi > 0)) return 1;
  const double zoom = dpi / 96;
  // For example, 120 DPI gives 1.25, while 97 DPI gives about 1.0104, which is within 0.02, so 1.
  return std::abs(zoom - 1) > 0.02 ? zoom : 1;
}

struct PageReply::Shared {
  explicit Shared(Answer a) : answer(std::move(a)) {}
  ~Shared() {
    // Runs when the last copy goes away; if nobody answered, the page gets "no reply".
    if (!done && answer) answer(false, "no reply");
  }

  // Taken once: the first answer gets the function, later ones find it empty.
  Answer take() {
    std::lock_guard lock(mutex);
    if (done) return nullptr;
    done = true;
    return std::move(answer);
  }

  mutable std::mutex mutex;
  bool done = false;
  Answer answer;
};

PageReply::PageReply(Answer answer) : shared_(std::make_shared<Shared>(std::move(answer))) {}

void PageReply::resolve(std::string json) const {
  if (Answer answer = shared_->take()) answer(true, std::move(json));
}

void PageReply::reject(std::string error) const {
  if (Answer answer = shared_->take()) answer(false, std::move(error));
}

bool PageReply::answered() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->done;
}

}  // namespace kestro
