// Native lookup of the translation catalogue (tray menu, notifications, kestro-cli): picks the
// language for native texts and turns a key with named parameters into text. The catalogues are
// compiled in and immutable; every function here is pure apart from reading them, and any thread
// may call it. Returned texts are owned by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/util/json.h"

namespace kestro {

// The two languages the catalogue carries. These texts are stored in the "language" setting and
// sent to the interface: contracts, not to be renamed.
inline constexpr std::string_view kLanguageEn = "en";
inline constexpr std::string_view kLanguageHr = "hr";

// The language for native texts from the "language" setting (as `get_text_setting` reads it:
// "system" when absent) and the platform's locale name (empty when unknown): a setting of exactly
// "en" or "hr" wins; otherwise a locale beginning with "hr" in any letter case gives "hr", and
// everything else, including an empty locale, "en".
std::string resolve_language(std::string_view language_setting, std::string_view locale_name);

// The plural form ("one", "few" or "other") that `language` uses for `count`. Croatian follows
// its mod-10 / mod-100 rule; every other language has only "one" (for exactly 1) and "other".
std::string_view plural_form(std::string_view language, std::int64_t count);

// The text of `key` in `language` ("hr", else English) with the placeholders filled from
// `params` (a JSON object; anything else counts as empty). Never fails: a key the catalogue
// lacks, or whose entry has no usable text, comes back as the key itself; a placeholder whose
// name is not among the parameters stays in the text, braces included.
std::string translate(std::string_view language, std::string_view key,
                      const Json& params = Json::object());

// The same lookup over a catalogue of the caller's (one flat object from key to a text or a
// plural object); `translate` above runs it over the built-in catalogue of the language.
std::string translate(const Json& catalogue, std::string_view language, std::string_view key,
                      const Json& params);

// Fills the placeholders of `text` from left to right: at each "{" the name up to the next "}"
// is looked up in `params`; a text parameter goes in unchanged, any other value in its JSON form
// (a number as digits); a name not among the parameters leaves the placeholder as it stands. A
// "{" with no "}" after it ends the scan, and the rest is copied unchanged.
std::string fill_placeholders(std::string_view text, const Json& params);

// The parsed catalogue of `language` ("hr", else English): one flat object from key to a text
// or a plural object. Parsed once, then shared read-only.
const Json& catalogue(std::string_view language);

}  // namespace kestro
