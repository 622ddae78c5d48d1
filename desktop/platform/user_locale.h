// The user's preferred languages as the environment states them, the way GNU programs read
// it: LANGUAGE (a colon-separated list, most wanted first) ahead of the locale of LC_ALL,
// LC_MESSAGES or LANG. Pure functions over an environment reader; any thread; results are
// owned by the caller.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kestro {

// Reads one environment variable; null when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// The running process's own environment.
inline const char* process_environment(const char* name) {
  return std::getenv(name);
}

// Every entry of LANGUAGE in order, then the first of LC_ALL, LC_MESSAGES and LANG that is set;
// entries that are empty, "C" or "POSIX" (with or without an encoding) are skipped. Empty when
// the environment names no language at all.
std::vector<std::string> preferred_locales(const EnvironmentReader& getenv);

// The first of the preferred locales whose language the catalogue carries ("en" or "hr"), else
// the first preferred locale, else empty: "de:hr:en" gives "hr", and a LANGUAGE naming only
// languages we lack leaves the choice to the locale after it.
std::string user_locale_name(const EnvironmentReader& getenv);

// A locale name as a language tag for the web view: "hr_HR.UTF-8@euro" gives "hr-HR".
std::string language_tag(const std::string& locale);

}  // namespace kestro
