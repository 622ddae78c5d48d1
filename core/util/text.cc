/*
 * Decodes UTF-8 one scalar value at a time and turns any malformed byte into U+FFFD of length one.
 * It tests scalars against the White_Space set, and trims text by decoding all of it into pieces
 * and cutting from the first to the last non-blank piece.
 */
#include "core/util/text.h"

#include <vector>

namespace kestro {

Scalar decode_utf8(std::string_view text, std::size_t at) {
  constexpr Scalar kInvalid{0xFFFD, 1};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t code;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    // Example: the bytes C3 A9 give length 2 and code 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return kInvalid;
  }
  // A sequence cut off by the end of the text is invalid.
  if (at + length > text.size()) return kInvalid;
  for (std::size_t i = 1; i < length; ++i) {
    // A non-continuation byte ends the attempt; only the lead byte is consumed, so the next call
    // starts at this byte.
    if ((byte(at + i) & 0xC0) != 0x80) return kInvalid;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not scalar values.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalid;
  return {code, length};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

Trimmed trim_white_space(std::string_view text) {
  struct Piece {
    std::size_t offset;
    std::size_t length;
    bool blank;
  };
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < text.size();) {
    Scalar s = decode_utf8(text, at);
    pieces.push_back({at, s.length, is_white_space(s.code)});
    at += s.length;
  }
  std::size_t first = 0;
  while (first < pieces.size() && pieces[first].blank) ++first;
  // Empty or all-blank text gives an empty result with zero scalars.
  if (first == pieces.size()) return {};
  std::size_t last = pieces.size() - 1;
  while (pieces[last].blank) --last;
  std::size_t begin = pieces[first].offset;
  std::size_t end = pieces[last].offset + pieces[last].length;
  // The count covers every piece kept, and each invalid byte counts as one scalar.
  return {std::string(text.substr(begin, end - begin)), last - first + 1};
}

}  // namespace kestro
