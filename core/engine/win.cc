/*
 * Counts the done wins; on an easy day only, it narrows the total to wins neither skipped nor
 * empty, and otherwise the default total of three stays.
 */
#include "core/engine/win.h"

#include <algorithm>

namespace kestro {

DayProgress day_progress(const std::vector<Win>& wins, bool easy_day) {
  DayProgress progress;
  progress.done =
      std::count_if(wins.begin(), wins.end(), [](const Win& win) { return win.state == "done"; });
  if (easy_day) {
    progress.total = std::count_if(wins.begin(), wins.end(), [](const Win& win) {
      return win.state != "skipped" && win.action_type != "empty";
    });
  }
  // A total of zero is never complete, so a day with every win set aside does not count as
  // finished.
  progress.complete = progress.total > 0 && progress.done == progress.total;
  return progress;
}

}  // namespace kestro
