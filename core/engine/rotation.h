// Rotation through the content catalogue's lists (content.h): which health action or good deed
// a day gets, and which one replaces it. Both clients pick the same id for the same date and
// history. Pure, any thread.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock/clock.h"

namespace kestro {

// Ids used on this many days before today count as recently used.
inline constexpr DayNumber kRecentWindowDays = 14;

// Rotation through a catalogue list by day number, skipping recently used ids; the id at
// the day's start position when every id was used recently; none for an empty list.
std::optional<std::string> rotate(const std::vector<std::string>& ids,
                                  const std::set<std::string>& recent, DayNumber day);
// The id that replaces `current`: the next one after it in list order (cyclically) that is
// neither `current` nor recently used, else the next one that is not `current`; none when the
// list holds nothing but `current`.
std::optional<std::string> next_replacement(const std::vector<std::string>& ids,
                                            const std::string& current,
                                            const std::set<std::string>& recent);

}  // namespace kestro
