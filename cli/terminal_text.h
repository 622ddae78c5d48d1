// Text from outside the program (stored titles from the page or the mobile client, error texts
// that quote input, command-line arguments) made safe for a terminal. Pure functions returning
// owned strings; any thread.
#pragma once

#include <string>
#include <string_view>

namespace kestro::cli {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` with every character a terminal would act on shown instead: C0 controls (newline and
// tab included) and DEL as their Unicode control pictures (ESC as "␛", NUL as "␀"), C1
// controls and malformed UTF-8 bytes as U+FFFD. Nothing in the result can start an escape
// sequence, move the cursor or end a line.
std::string visible(std::string_view text);

// Escapes the C1 controls (U+0080 to U+009F) of a JSON document as \u00XX. The JSON writer
// already escapes C0 controls, but some terminals act on C1 controls in UTF-8 too; outside
// strings a JSON text holds only ASCII, so the escape keeps the document valid and equal.
std::string json_for_terminal(std::string_view json);

}  // namespace kestro::cli
