#include "desktop/i18n/translate.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string_view>
#include <utility>

#include "desktop/i18n/catalogue_data.h"

namespace kestro {
namespace {

Json parse_catalogue(const char* text) {
  // The catalogues are checked at build time by their own tests; should one ever fail to parse,
  // an empty object makes every lookup fall back to its key instead of aborting.
  auto parsed = parse_json_strict(text);
  if (!parsed || !parsed->is_object()) return Json::object();
  return std::move(parsed).value();
}

bool is_hr(std::string_view language) {
  return language == kLanguageHr;
}

const std::span<const CatalogueEntry>& catalogue_table(std::string_view language) {
  return is_hr(language) ? kCatalogueTableHr : kCatalogueTableEn;
}

// A text parameter goes in unchanged; anything else in its JSON form, so a number shows as
// its digits. Invalid UTF-8 inside a nested value is replaced rather than thrown about.
std::string parameter_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The plural form that the "count" parameter (none: 0) picks in `language`.
std::string_view form_for(std::string_view language, const Json& params) {
  std::int64_t count = 0;
  if (params.is_object()) {
    if (auto it = params.find("count"); it != params.end()) count = json_to_int(*it).value_or(0);
  }
  return plural_form(language, count);
}

// The text of one catalogue entry (none: the key itself), its plural form chosen by "count".
std::string translate_entry(const Json* entry, std::string_view language, std::string_view key,
                            const Json& params) {
  if (entry != nullptr) {
    if (entry->is_string()) return fill_placeholders(entry->get_ref<const std::string&>(), params);
    if (entry->is_object()) {
      auto form = entry->find(form_for(language, params));
      if (form == entry->end()) form = entry->find("other");
      if (form != entry->end() && form->is_string()) {
        return fill_placeholders(form->get_ref<const std::string&>(), params);
      }
    }
  }
  return fill_placeholders(key, params);
}

}  // namespace

std::string resolve_language(std::string_view language_setting, std::string_view locale_name) {
  if (language_setting == kLanguageEn || language_setting == kLanguageHr) {
    return std::string(language_setting);
  }
  if (locale_name.size() >= 2 && std::tolower(static_cast<unsigned char>(locale_name[0])) == 'h' &&
      std::tolower(static_cast<unsigned char>(locale_name[1])) == 'r') {
    return std::string(kLanguageHr);
  }
  return std::string(kLanguageEn);
}

std::string_view plural_form(std::string_view language, std::int64_t count) {
  if (!is_hr(language)) return count == 1 ? "one" : "other";
  // Truncating remainders: a negative count never lands on "one" or "few".
  const std::int64_t r10 = count % 10;
  const std::int64_t r100 = count % 100;
  if (r10 == 1 && r100 != 11) return "one";
  if (r10 >= 2 && r10 <= 4 && (r100 < 12 || r100 > 14)) return "few";
  return "other";
}

const Json& catalogue(std::string_view language) {
  // Each parsed on first use: a kestro-cli run needs one language only.
  if (is_hr(language)) {
    static const Json hr = parse_catalogue(kCatalogueHr);
    return hr;
  }
  static const Json en = parse_catalogue(kCatalogueEn);
  return en;
}

std::string translate(std::string_view language, std::string_view key, const Json& params) {
  const std::span<const CatalogueEntry>& table = catalogue_table(language);
  const auto found = std::lower_bound(
      table.begin(), table.end(), key,
      [](const CatalogueEntry& entry, std::string_view wanted) { return entry.key < wanted; });
  if (found == table.end() || found->key != key) return fill_placeholders(key, params);
  if (found->text != nullptr) return fill_placeholders(found->text, params);
  // A plural entry, as translate_entry picks from a parsed one.
  const std::string_view form = form_for(language, params);
  const char* text = form == "one" ? found->one : form == "few" ? found->few : found->other;
  if (text == nullptr) text = found->other;
  return fill_placeholders(text != nullptr ? text : key, params);
}

std::string translate(const Json& entries, std::string_view language, std::string_view key,
                      const Json& params) {
  if (entries.is_object()) {
    if (auto it = entries.find(key); it != entries.end()) {
      return translate_entry(&*it, language, key, params);
    }
  }
  return translate_entry(nullptr, language, key, params);
}

std::string fill_placeholders(std::string_view text, const Json& params) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(pos, open - pos));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const Json* value = nullptr;
    if (params.is_object()) {
      if (auto it = params.find(name); it != params.end()) value = &*it;
    }
    if (value != nullptr) {
      out += parameter_text(*value);
    } else {
      out.append(text.substr(open, close - open + 1));
    }
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace kestro
