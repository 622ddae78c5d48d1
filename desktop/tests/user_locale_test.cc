// The user's languages from the environment: LANGUAGE's list ahead of the locale, the first
// language the catalogue carries chosen for native texts, and the same list handed to the web
// view as language tags.
#include "desktop/platform/user_locale.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kestro {
namespace {

EnvironmentReader environment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> const char* {
    auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

TEST(UserLocaleTest, LanguageComesBeforeTheLocaleAndTheFirstCarriedEntryWins) {
  struct Case {
    std::map<std::string, std::string> env;
    std::vector<std::string> preferred;
    std::string chosen;
  };
  const Case cases[] = {
      {{{"LANGUAGE", "hr:en"}, {"LANG", "en_US.UTF-8"}}, {"hr", "en", "en_US.UTF-8"}, "hr"},
      {{{"LANGUAGE", "de:hr_HR:en"}, {"LC_ALL", "de_DE"}}, {"de", "hr_HR", "en", "de_DE"}, "hr_HR"},
      // Only languages we lack: the locale after them decides.
      {{{"LANGUAGE", "de:fr"}, {"LANG", "hr_HR.UTF-8"}},
       {"de", "fr", "hr_HR.UTF-8"},
       "hr_HR.UTF-8"},
      {{{"LANGUAGE", "de"}, {"LANG", "C"}}, {"de"}, "de"},
      // Empty entries, C and POSIX are skipped, in the list and in the locale variables.
      {{{"LANGUAGE", "::C:POSIX.UTF-8:en_GB:"}, {"LANG", "hr_HR"}}, {"en_GB", "hr_HR"}, "en_GB"},
      {{{"LANGUAGE", ""}, {"LC_ALL", "C"}, {"LC_MESSAGES", "hr_HR.UTF-8"}},
       {"hr_HR.UTF-8"},
       "hr_HR.UTF-8"},
      {{{"LC_ALL", "POSIX"}, {"LANG", "en_US"}}, {"en_US"}, "en_US"},
      // LC_ALL wins over LC_MESSAGES, and that over LANG; only the first set one counts.
      {{{"LC_ALL", "en_US"}, {"LC_MESSAGES", "hr_HR"}, {"LANG", "hr_HR"}}, {"en_US"}, "en_US"},
      {{{"LC_MESSAGES", "hr_HR"}, {"LANG", "en_US"}}, {"hr_HR"}, "hr_HR"},
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    const EnvironmentReader env = environment(c.env);
    EXPECT_EQ(preferred_locales(env), c.preferred) << c.chosen;
    EXPECT_EQ(user_locale_name(env), c.chosen);
  }
}

TEST(UserLocaleTest, LocaleNamesBecomeLanguageTags) {
  EXPECT_EQ(language_tag("hr_HR.UTF-8"), "hr-HR");
  EXPECT_EQ(language_tag("sr_RS@latin"), "sr-RS");
  EXPECT_EQ(language_tag("en"), "en");
}

}  // namespace
}  // namespace kestro
