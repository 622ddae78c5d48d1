/*
 * Chooses catalogue ids by walking each list cyclically. rotate starts at the day number modulo
 * the list size and takes the first id not used recently. next_replacement starts just after the
 * current id and never returns it.
 */
#include "core/engine/rotation.h"

#include <algorithm>

namespace kestro {

std::optional<std::string> rotate(const std::vector<std::string>& ids,
                                  const std::set<std::string>& recent, DayNumber day) {
  if (ids.empty()) return std::nullopt;
  const auto n = static_cast<DayNumber>(ids.size());
  // The double modulo keeps the start non-negative for negative days: day -1 with 3 ids gives ((-1
  // % 3) + 3) % 3 = 2.
  const auto start = static_cast<std::size_t>(((day % n) + n) % n);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string& id = ids[(start + i) % ids.size()];
    if (!recent.contains(id)) return id;
  }
  return ids[start];
}

std::optional<std::string> next_replacement(const std::vector<std::string>& ids,
                                            const std::string& current,
                                            const std::set<std::string>& recent) {
  const std::size_t n = ids.size();
  std::size_t from = 0;
  if (auto it = std::find(ids.begin(), ids.end(), current); it != ids.end()) {
    // When current is absent, the walk starts at index 0. With {a, b, c} and current c, it wraps
    // to a.
    from = static_cast<std::size_t>(it - ids.begin()) + 1;
    if (from == n) from = 0;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& id = ids[(from + i) % n];
    if (id != current && !recent.contains(id)) return id;
  }
  // This second pass ignores recency, so a list that is entirely recent still yields an id other
  // than current.
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& id = ids[(from + i) % n];
    if (id != current) return id;
  }
  return std::nullopt;
}

}  // namespace kestro
