// Due dates as people type them (today, tomorrow, a weekday, next week, +N, YYYY-MM-DD, and
// the Croatian words when the language is Croatian) and the short worded form that add, edit
// and tasks show ("Fri 14 Mar"). Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/clock/clock.h"

namespace kestro::cli {

// The day `text` names, counted from `today`; none when it names no day. Words are matched
// without regard to letter case; a weekday is the next such day after today (one to seven
// days ahead); "next week" is seven days ahead. English words are always understood, the
// Croatian ones when `language` is "hr".
std::optional<DayNumber> resolve_date(std::string_view text, DayNumber today,
                                      std::string_view language);

// "Fri 14 Mar" in English, "pet 14. ožu" in Croatian; with the year ("Fri 1 Jan 2027",
// "pet 1. sij 2027.") when it is not the year of `today`.
std::string short_date(DayNumber day, DayNumber today, std::string_view language);

}  // namespace kestro::cli
