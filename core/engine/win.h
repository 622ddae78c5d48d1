// One win of a day plan (a daily_action row) as the engine sees it, and how far a day's wins
// are done. Plain values owned by the caller; pure, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestro {

struct Win {
  std::string slot;         // "task", "health", "good"
  std::string state;        // "open", "done", "skipped"
  std::string action_type;  // "task", "empty", "move", "health", "good"
  std::optional<std::string> task_id;
  std::optional<std::string> action_key;
  std::optional<std::int64_t> minutes;

  bool operator==(const Win&) const = default;
};

// How far the day's wins are done. A day counts all three wins; on an easy day the wins set
// aside and an empty task win no longer count. Complete when at least one win counts and all
// that count are done.
struct DayProgress {
  std::int64_t done = 0;
  std::int64_t total = 3;
  bool complete = false;
};
DayProgress day_progress(const std::vector<Win>& wins, bool easy_day);

}  // namespace kestro
