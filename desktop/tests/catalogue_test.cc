// The catalogues as the program carries them, compiled in: the same 305 keys in the same order
// in both languages, the same placeholder names per key, and plural objects exactly at the
// plural keys, with the forms each language's rule can pick. A catalogue that breaks any of
// these shows keys or raw placeholders in the tray and in reminders.
#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/json.h"
#include "desktop/i18n/catalogue_data.h"
#include "desktop/i18n/translate.h"

namespace kestro {
namespace {

constexpr std::size_t kKeyCount = 305;
const std::set<std::string> kPluralKeys = {
    "next.task.detail.smallest",   "next.break.detail", "next.easy.offer.pile",
    "next.reminder.tomorrow.many", "easy.active.moved", "task.repeat.days"};

// Parsed keeping member order, and strictly: a duplicated key would otherwise vanish.
OrderedJson parse_ordered(const char* text) {
  auto checked = parse_json_strict(text);
  EXPECT_TRUE(checked.has_value()) << (checked ? "" : checked.error());
  return OrderedJson::parse(text, nullptr, /*allow_exceptions=*/false);
}

std::vector<std::string> texts_of(const OrderedJson& value) {
  std::vector<std::string> texts;
  if (value.is_string()) texts.push_back(value.get<std::string>());
  if (value.is_object()) {
    for (const auto& [form, text] : value.items()) {
      EXPECT_TRUE(text.is_string()) << form;
      if (text.is_string()) texts.push_back(text.get<std::string>());
    }
  }
  return texts;
}

std::set<std::string> placeholders_of(const OrderedJson& value) {
  static const std::regex kPlaceholder(R"(\{([A-Za-z0-9_]+)\})");
  std::set<std::string> names;
  for (const std::string& text : texts_of(value)) {
    for (std::sregex_iterator it(text.begin(), text.end(), kPlaceholder), end; it != end; ++it) {
      names.insert((*it)[1]);
    }
  }
  return names;
}

std::set<std::string> forms_of(const OrderedJson& plural) {
  std::set<std::string> forms;
  for (const auto& [form, text] : plural.items()) forms.insert(form);
  return forms;
}

TEST(CatalogueTest, BothLanguagesCarryTheSameKeysInTheSameOrder) {
  const OrderedJson en = parse_ordered(kCatalogueEn);
  const OrderedJson hr = parse_ordered(kCatalogueHr);
  ASSERT_TRUE(en.is_object());
  ASSERT_TRUE(hr.is_object());
  EXPECT_EQ(en.size(), kKeyCount);
  EXPECT_EQ(hr.size(), kKeyCount);

  std::vector<std::string> en_keys, hr_keys;
  for (const auto& [key, value] : en.items()) en_keys.push_back(key);
  for (const auto& [key, value] : hr.items()) hr_keys.push_back(key);
  EXPECT_EQ(en_keys, hr_keys);
}

TEST(CatalogueTest, SamePlaceholderNamesPerKeyAndNoStrayBraces) {
  const OrderedJson en = parse_ordered(kCatalogueEn);
  const OrderedJson hr = parse_ordered(kCatalogueHr);
  static const std::regex kPlaceholder(R"(\{[A-Za-z0-9_]+\})");
  for (const auto& [key, value] : en.items()) {
    ASSERT_TRUE(hr.contains(key)) << key;
    EXPECT_EQ(placeholders_of(hr.at(key)), placeholders_of(value)) << key;
    for (const OrderedJson* entry : {&value, &hr.at(key)}) {
      for (const std::string& text : texts_of(*entry)) {
        EXPECT_FALSE(text.empty()) << key;
        const std::string rest = std::regex_replace(text, kPlaceholder, "");
        EXPECT_EQ(rest.find_first_of("{}"), std::string::npos) << key << ": " << text;
      }
    }
  }
}

TEST(CatalogueTest, PluralObjectsSitExactlyAtThePluralKeys) {
  const OrderedJson en = parse_ordered(kCatalogueEn);
  const OrderedJson hr = parse_ordered(kCatalogueHr);
  for (const OrderedJson* catalogue : {&en, &hr}) {
    std::set<std::string> plural_keys;
    for (const auto& [key, value] : catalogue->items()) {
      if (value.is_object()) {
        plural_keys.insert(key);
      } else {
        EXPECT_TRUE(value.is_string()) << key;
      }
    }
    EXPECT_EQ(plural_keys, kPluralKeys);
  }
  for (const std::string& key : kPluralKeys) {
    // Croatian picks all three forms; English picks only one and other.
    EXPECT_EQ(forms_of(hr.at(key)), (std::set<std::string>{"one", "few", "other"})) << key;
    const std::set<std::string> en_forms = forms_of(en.at(key));
    EXPECT_TRUE(en_forms.contains("one") && en_forms.contains("other")) << key;
    EXPECT_TRUE(std::all_of(en_forms.begin(), en_forms.end(), [](const std::string& f) {
      return f == "one" || f == "few" || f == "other";
    })) << key;
    // The count must show wherever a count other than one can land.
    EXPECT_TRUE(placeholders_of(OrderedJson(en.at(key).at("other"))).contains("count")) << key;
    EXPECT_TRUE(placeholders_of(OrderedJson(hr.at(key).at("other"))).contains("count")) << key;
    EXPECT_TRUE(placeholders_of(OrderedJson(hr.at(key).at("few"))).contains("count")) << key;
  }
}

TEST(CatalogueTest, NativeLookupReadsTheCompiledInCatalogues) {
  EXPECT_EQ(catalogue("en").size(), kKeyCount);
  EXPECT_EQ(catalogue("hr").size(), kKeyCount);
  // The texts the native side itself shows: the tray menu and the test reminder.
  EXPECT_EQ(translate("en", "tray.show"), "Show FLOAT");
  EXPECT_EQ(translate("en", "tray.hide"), "Hide FLOAT");
  EXPECT_EQ(translate("en", "tray.open"), "Open KESTRO.");
  EXPECT_EQ(translate("en", "tray.quit"), "Quit KESTRO.");
  EXPECT_EQ(translate("en", "settings.reminders.test.title"), "Reminders are working.");
  EXPECT_EQ(translate("en", "settings.reminders.test.body"),
            "This is what a reminder from KESTRO. looks like.");
  for (const char* key : {"tray.show", "tray.hide", "tray.open", "tray.quit", "tray.hostless.title",
                          "tray.hostless.body", "shortcut.description",
                          "settings.reminders.test.title", "settings.reminders.test.body"}) {
    EXPECT_NE(translate("hr", key), key) << key;
    EXPECT_NE(translate("hr", key), translate("en", key)) << key;
  }
}

TEST(CatalogueTest, LookupByKeyGivesWhatTheWholeCatalogueGives) {
  // The native lookup finds one entry in the catalogue's text without building the whole
  // object; every key, in every plural form and with its placeholders, must read the same.
  for (const char* language : {"en", "hr"}) {
    const Json& whole = catalogue(language);
    for (const auto& [key, entry] : whole.items()) {
      for (std::int64_t count : {0, 1, 2, 5, 21}) {
        const Json params = {{"count", count}, {"title", "Tea"}, {"minutes", 15}};
        EXPECT_EQ(translate(language, key, params), translate(whole, language, key, params))
            << language << " " << key << " " << count;
      }
    }
    EXPECT_EQ(translate(language, "no.such.key"), "no.such.key");
  }
}

}  // namespace
}  // namespace kestro
