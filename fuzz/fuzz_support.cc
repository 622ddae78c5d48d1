/*
 * Gives the fuzz targets a fixed clock and two checkers that trap through check when a reply or
 * terminal text breaks its rules.
 */
#include "fuzz/fuzz_support.h"

#include "cli/terminal_text.h"
#include "core/util/json.h"

namespace kestro::fuzz {

LocalNow clock_at(int minute_of_day) {
  const DayNumber day = *parse_date("2025-03-10");
  LocalNow clock;
  clock.today = "2025-03-10";
  clock.time_zone = "Etc/UTC";
  // At minute 600, now lands 600 minutes after the day's start, and next_day_start is one whole
  // day after it.
  clock.now = day * kMsPerDay + minute_of_day * kMsPerMinute;
  clock.minute_of_day = minute_of_day;
  clock.next_day_start = (day + 1) * kMsPerDay;
  return clock;
}

void check_reply(const Reply& reply) {
  if (reply.ok) {
    check(reply.error.empty());
    check(parse_json_strict(reply.json).has_value());
  } else {
    check(!reply.error.empty());
    check(reply.json.empty());
    check(!std::string_view(reply.error).starts_with("internal error"));
  }
}

void check_terminal_text(std::string_view text) {
  check(cli::is_valid_utf8(text));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    // A lead byte 0xC2 followed by 0x80 to 0x9F encodes a C1 control, U+0080 to U+009F.
    if (c == 0xc2 && i + 1 < text.size()) {
      check(static_cast<std::uint8_t>(text[i + 1]) >= 0xa0 ||
            static_cast<std::uint8_t>(text[i + 1]) < 0x80);
    }
    if (c == '\x1b') {
      std::size_t j = i + 1;
      check(j < text.size() && text[j] == '[');
      // Skips digits and semicolons, which must then end in 'm' (as in ESC [ 1 ; 3 2 m); i jumps
      // to that 'm'.
      for (++j; j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';'); ++j) {
      }
      check(j < text.size() && text[j] == 'm');
      i = j;
      continue;
    }
    check(c == '\n' || (c >= 0x20 && c != 0x7f));
  }
}

}  // namespace kestro::fuzz
