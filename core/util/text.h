// Text helpers over UTF-8: decoding scalar values and trimming Unicode white space. Pure
// functions on borrowed text; results are owned by the caller; any thread may call them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestro {

// One decoded UTF-8 sequence. Bytes that do not form a valid sequence are taken one at a
// time as U+FFFD, so malformed text is still measured and trimmed sensibly instead of
// rejected.
struct Scalar {
  char32_t code;
  std::size_t length;  // bytes, at least 1
};
// The scalar starting at byte `at` (< text.size()).
Scalar decode_utf8(std::string_view text, std::size_t at);

// The Unicode White_Space property (PropList.txt), not just ASCII blanks: text pasted from
// other programs often carries no-break or ideographic spaces.
bool is_white_space(char32_t c);

// The text without leading and trailing white space, and its length in scalar values.
struct Trimmed {
  std::string text;
  std::size_t scalars = 0;
};
Trimmed trim_white_space(std::string_view text);

}  // namespace kestro
