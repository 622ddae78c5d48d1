/*
 * Reads the wanted locales from an environment reader, picks the first whose language the
 * catalogue carries, and turns a locale name into a language tag.
 */
#include "desktop/platform/user_locale.h"

#include <cctype>
#include <string_view>

namespace kestro {
namespace {

// The language part of a locale name, lower-cased: "hr" of "hr_HR.UTF-8".
std::string language_of(std::string_view locale) {
  std::string language;
  for (char c : locale) {
    // The language stops at the first separator: "hr_HR.UTF-8" gives "hr" and "C.UTF-8" gives "c",
    // which names_a_language rejects.
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return language;
}

bool names_a_language(std::string_view locale) {
  const std::string language = language_of(locale);
  return !language.empty() && language != "c" && language != "posix";
}

bool carried(std::string_view locale) {
  const std::string language = language_of(locale);
  return language == "en" || language == "hr";
}

}  // namespace

std::vector<std::string> preferred_locales(const EnvironmentReader& getenv) {
  std::vector<std::string> locales;
  if (const char* list = getenv("LANGUAGE")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      // Empty entries, as between "de::hr", give an empty language and are skipped; a trailing
      // colon leaves nothing to read and ends the loop.
      if (names_a_language(entry)) locales.emplace_back(entry);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    // A variable holding "C" or "POSIX" is passed over and the next one is tried, so LC_ALL=C with
    // LANG=hr_HR.UTF-8 yields "hr_HR.UTF-8".
    if (value == nullptr || !names_a_language(value)) continue;
    locales.emplace_back(value);
    break;
  }
  return locales;
}

std::string user_locale_name(const EnvironmentReader& getenv) {
  const std::vector<std::string> locales = preferred_locales(getenv);
  for (const std::string& locale : locales) {
    if (carried(locale)) return locale;
  }
  return locales.empty() ? std::string() : locales.front();
}

std::string language_tag(const std::string& locale) {
  std::string tag;
  for (char c : locale) {
    if (c == '.' || c == '@') break;
    // Case is kept and only '_' changes: "en_US@x" gives "en-US".
    tag += c == '_' ? '-' : c;
  }
  return tag;
}

}  // namespace kestro
