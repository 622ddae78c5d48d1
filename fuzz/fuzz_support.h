// What the fuzz targets share: a fixed clock, the promises every reply of the command layer
// keeps, and the check that text meant for a terminal carries no escape of its own. Used by
// one libFuzzer process at a time, from its one fuzzing thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/clock/clock.h"
#include "desktop/commands/dispatcher.h"

namespace kestro::fuzz {

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

// 2025-03-10 (a Monday) at `minute_of_day`, in UTC.
LocalNow clock_at(int minute_of_day);

// Every call gets one reply; a success carries valid JSON and no error; a failure carries a
// text and no JSON, and never the dispatcher's "internal error" net (an escaped exception).
void check_reply(const Reply& reply);

// Text for a terminal: valid UTF-8; no C1 control; no C0 control but the newline; and every
// ESC starts one of the program's own colour codes (ESC "[" digits "m").
void check_terminal_text(std::string_view text);

}  // namespace kestro::fuzz
