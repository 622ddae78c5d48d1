/*
 * Walks text one UTF-8 sequence at a time: sequence_length says whether the bytes at the front
 * form a well-formed character and how many there are, and both is_valid_utf8 and visible advance
 * by that length. visible swaps controls and malformed bytes for printable characters.
 * json_for_terminal instead scans byte by byte and rewrites only the two-byte C1 forms.
 */
#include "cli/terminal_text.h"

#include <cstdint>

namespace kestro::cli {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is
// malformed (the ranges of RFC 3629's grammar).
std::size_t sequence_length(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  auto in = [&](std::size_t i, std::uint8_t low, std::uint8_t high) {
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  // byte(0) is read without a bounds check, so callers pass only non-empty text; both loops below
  // test for emptiness first.
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) return in(1, 0x80, 0xbf) ? 2 : 0;
  // E0 needs a second byte from A0, because E0 80..9F would spell a character that fits in two
  // bytes; in the same way F0 starts at 90, ED stops at 9F to keep out surrogates, and F4 stops at
  // 8F to stay at or below U+10FFFF.
  if (lead == 0xe0) return in(1, 0xa0, 0xbf) && in(2, 0x80, 0xbf) ? 3 : 0;
  if ((lead >= 0xe1 && lead <= 0xec) || lead == 0xee || lead == 0xef) {
    return in(1, 0x80, 0xbf) && in(2, 0x80, 0xbf) ? 3 : 0;
  }
  if (lead == 0xed) return in(1, 0x80, 0x9f) && in(2, 0x80, 0xbf) ? 3 : 0;
  if (lead == 0xf0) return in(1, 0x90, 0xbf) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
  if (lead >= 0xf1 && lead <= 0xf3) {
    return in(1, 0x80, 0xbf) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
  }
  if (lead == 0xf4) return in(1, 0x80, 0x8f) && in(2, 0x80, 0xbf) && in(3, 0x80, 0xbf) ? 4 : 0;
  return 0;
}

constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

// U+2400 + c for C0 controls, U+2421 for DEL.
void append_control_picture(std::string& out, std::uint8_t c) {
  // Every result lies in U+2400..U+2421, so three bytes always suffice: ESC (0x1b) gives 0x241b,
  // written as E2 90 9B.
  const std::uint32_t code = c == 0x7f ? 0x2421 : 0x2400 + c;
  out += static_cast<char>(0xe0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
  out += static_cast<char>(0x80 | (code & 0x3f));
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = sequence_length(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string visible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = sequence_length(text);
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (length == 0) {
      out += kReplacement;
      // Only one byte is skipped, so each bad byte gets its own U+FFFD, and a surrogate's three
      // bytes give three.
      text.remove_prefix(1);
      continue;
    }
    if (length == 1 && (lead < 0x20 || lead == 0x7f)) {
      append_control_picture(out, lead);
    } else if (length == 2 && lead == 0xc2 && static_cast<std::uint8_t>(text[1]) < 0xa0) {
      out += kReplacement;  // C1 control
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string json_for_terminal(std::string_view json) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto next = i + 1 < json.size() ? static_cast<std::uint8_t>(json[i + 1]) : 0;
    // A byte scan is enough because C2 is never a continuation byte. At the last byte, next is 0,
    // so nothing is escaped there.
    if (static_cast<std::uint8_t>(json[i]) == 0xc2 && next >= 0x80 && next <= 0x9f) {
      out += "\\u00";
      out += kHex[next >> 4];
      out += kHex[next & 0xf];
      ++i;
    } else {
      out += json[i];
    }
  }
  return out;
}

}  // namespace kestro::cli
