// The native lookup: plural choice, placeholder filling and every fallback, over the built-in
// catalogues and over small catalogues made to show one rule each.
#include "desktop/i18n/translate.h"

#include <gtest/gtest.h>

namespace kestro {
namespace {

TEST(TranslateTest, PluralReminderTitlesInBothLanguages) {
  struct Case {
    const char* language;
    std::int64_t count;
    const char* expected;
  };
  const Case cases[] = {
      {"en", 1, "One thing is due tomorrow"}, {"en", 3, "3 things are due tomorrow"},
      {"en", 0, "0 things are due tomorrow"}, {"hr", 1, "Sutra je na redu 1 stvar"},
      {"hr", 2, "Sutra su na redu 2 stvari"}, {"hr", 22, "Sutra su na redu 22 stvari"},
      {"hr", 5, "Sutra je na redu 5 stvari"}, {"hr", 12, "Sutra je na redu 12 stvari"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translate(c.language, "next.reminder.tomorrow.many", {{"count", c.count}}),
              c.expected)
        << c.language << " " << c.count;
  }
}

TEST(TranslateTest, CroatianPluralCategories) {
  for (std::int64_t n : {1, 21, 101}) EXPECT_EQ(plural_form("hr", n), "one") << n;
  for (std::int64_t n : {2, 3, 4, 22, 24}) EXPECT_EQ(plural_form("hr", n), "few") << n;
  for (std::int64_t n : {0, 5, 11, 12, 13, 14, 25, 111, 112, -1, -2}) {
    EXPECT_EQ(plural_form("hr", n), "other") << n;
  }
  // English, and any language without rules of its own, knows only one and other.
  for (std::int64_t n : {0, 2, 3, 21, -1}) EXPECT_EQ(plural_form("en", n), "other") << n;
  EXPECT_EQ(plural_form("en", 1), "one");
  EXPECT_EQ(plural_form("de", 1), "one");
  EXPECT_EQ(plural_form("de", 3), "other");
}

// Croatian picks "one" for 21, 101 and so on, not only for 1: a "one" form that spells the
// number out as a word would tell the user there is one thing when there are 21.
TEST(TranslateTest, CroatianOneFormsShowTheirCount) {
  const char* const plural_keys[] = {"next.task.detail.smallest", "next.break.detail",
                                     "next.easy.offer.pile", "next.reminder.tomorrow.many",
                                     "easy.active.moved"};
  for (const char* key : plural_keys) {
    for (std::int64_t count : {1, 21, 101}) {
      const std::string text = translate("hr", key, {{"count", count}});
      EXPECT_NE(text.find(std::to_string(count)), std::string::npos) << key << " " << count;
      EXPECT_EQ(text.find("{count}"), std::string::npos) << key << " " << count;
    }
  }
  EXPECT_EQ(translate("hr", "next.reminder.tomorrow.many", {{"count", 21}}),
            "Sutra je na redu 21 stvar");
}

TEST(TranslateTest, CountThatIsNotAnIntegerCountsAsZero) {
  for (const Json& count : {Json("1"), Json(1.0), Json(nullptr), Json(true)}) {
    EXPECT_EQ(translate("en", "easy.active.moved", {{"count", count}}),
              fill_placeholders("{count} things moved to lighter days.", {{"count", count}}))
        << count.dump();
  }
  // Without a count at all the "other" form shows its placeholder untouched.
  EXPECT_EQ(translate("en", "easy.active.moved"), "{count} things moved to lighter days.");
  EXPECT_EQ(translate("hr", "easy.active.moved", {{"count", 21}}),
            "21 stvar je preseljena na lakši dan.");
}

TEST(TranslateTest, TextsPlaceholdersAndMissingKeys) {
  EXPECT_EQ(translate("en", "wins.progress", {{"done", 2}, {"total", 3}}), "2 of 3");
  EXPECT_EQ(translate("en", "task.due.on"), "Due {date}");
  EXPECT_EQ(translate("en", "next.reminder.tomorrow.first", {{"title", "Call {mum}"}}),
            "First: Call {mum}");
  EXPECT_EQ(translate("hr", "next.reminder.tomorrow.first", {{"title", "Tea"}}), "Prvo: Tea");
  EXPECT_EQ(translate("en", "no.such.key"), "no.such.key");
  EXPECT_EQ(translate("hr", "no.such.key"), "no.such.key");
  // Any language other than Croatian reads the English catalogue.
  EXPECT_EQ(translate("de", "tray.quit"), "Quit KESTRO.");
  EXPECT_EQ(translate("hr", "settings.reminders.test.title"), "Podsjetnici rade.");
  // Parameters that are not an object count as none.
  EXPECT_EQ(translate("en", "task.due.on", Json::array({"x"})), "Due {date}");
}

TEST(TranslateTest, PluralAndEntryFallbacks) {
  const Json catalogue = {
      {"only.other", {{"one", "one {count}"}, {"other", "many {count}"}}},
      {"no.other", {{"one", "one"}}},
      {"other.not.text", {{"other", 5}}},
      {"number", 7},
      {"array", Json::array({"a"})},
  };
  // Croatian "few" is missing: "other" stands in.
  EXPECT_EQ(translate(catalogue, "hr", "only.other", {{"count", 3}}), "many 3");
  EXPECT_EQ(translate(catalogue, "hr", "only.other", {{"count", 21}}), "one 21");
  // No usable form at all, or an entry that is neither text nor plural: the key.
  EXPECT_EQ(translate(catalogue, "en", "no.other", {{"count", 2}}), "no.other");
  EXPECT_EQ(translate(catalogue, "en", "no.other", {{"count", 1}}), "one");
  EXPECT_EQ(translate(catalogue, "en", "other.not.text", {}), "other.not.text");
  EXPECT_EQ(translate(catalogue, "en", "number", {}), "number");
  EXPECT_EQ(translate(catalogue, "en", "array", {}), "array");
  EXPECT_EQ(translate(Json::array(), "en", "number", {}), "number");
}

TEST(TranslateTest, FillsPlaceholdersLeftToRight) {
  const Json params = {{"n", 42},      {"neg", -7},       {"s", "text"}, {"b", true},  {"x", 2.5},
                       {"z", nullptr}, {"o", {{"k", 1}}}, {"{n", "odd"}, {"", "empty"}};
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{n} and {neg}", "42 and -7"},
      {"{s}/{b}/{x}/{z}", "text/true/2.5/null"},
      {"{o}", R"({"k":1})"},
      {"{missing} stays", "{missing} stays"},
      {"{}", "empty"},
      // The name runs to the next closing brace, whatever it holds.
      {"{{n}", "odd"},
      {"a}b {n}}", "a}b 42}"},
      // An opening brace with no closing one ends the scan.
      {"{n} then {open", "42 then {open"},
      {"{open {n}", "{open {n}"},
      {"no braces", "no braces"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fill_placeholders(c.text, params), c.expected) << c.text;
  // A substituted value is never scanned again.
  EXPECT_EQ(fill_placeholders("{s}", {{"s", "{n}"}, {"n", 1}}), "{n}");
}

TEST(TranslateTest, ResolvesLanguageFromSettingThenLocale) {
  struct Case {
    const char* setting;
    const char* locale;
    const char* expected;
  };
  const Case cases[] = {
      {"en", "hr_HR.UTF-8", "en"}, {"hr", "en_US.UTF-8", "hr"}, {"system", "hr_HR.UTF-8", "hr"},
      {"system", "HR", "hr"},      {"system", "hr", "hr"},      {"system", "en_US", "en"},
      {"system", "de_DE", "en"},   {"system", "sr_RS", "en"},   {"system", "", "en"},
      {"system", "h", "en"},       {"EN", "hr_HR", "hr"},       {"de", "en_GB", "en"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_language(c.setting, c.locale), c.expected) << c.setting << " " << c.locale;
  }
}

}  // namespace
}  // namespace kestro
