#include "desktop/i18n/translate.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

// Where each entry of a catalogue's text lies, found in one pass that builds nothing: a
// kestro-cli run shows a handful of the catalogue's texts, and building the whole object
// cost more than the rest of the run. Keys sorted; none may hold an escape, none may repeat
// (the strict parse refuses a repeated member), or the text is left to the whole parse.
using CatalogueIndex = std::vector<std::pair<std::string_view, std::string_view>>;

bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

std::size_t skip_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// Past the string that opens at `at`, or npos; `escaped` tells whether it holds a backslash.
std::size_t skip_string(std::string_view text, std::size_t at, bool& escaped) {
  escaped = false;
  for (std::size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      escaped = true;
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Past the value that begins at `at` (its form is checked when it is parsed), or npos.
std::size_t skip_value(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::string_view::npos;
  bool escaped = false;
  if (text[at] == '"') return skip_string(text, at, escaped);
  if (text[at] == '{' || text[at] == '[') {
    int depth = 0;
    for (std::size_t i = at; i < text.size();) {
      const char c = text[i];
      if (c == '"') {
        i = skip_string(text, i, escaped);
        if (i == std::string_view::npos) return i;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return i + 1;
      ++i;
    }
    return std::string_view::npos;
  }
  // A number or a literal runs to the next delimiter.
  std::size_t i = at;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' &&
         !is_space(text[i])) {
    ++i;
  }
  return i;
}

std::optional<CatalogueIndex> index_catalogue(std::string_view text) {
  CatalogueIndex index;
  std::size_t i = skip_space(text, 0);
  if (i >= text.size() || text[i] != '{') return std::nullopt;
  i = skip_space(text, i + 1);
  if (i < text.size() && text[i] == '}') {
    i = skip_space(text, i + 1);
  } else {
    for (;;) {
      if (i >= text.size() || text[i] != '"') return std::nullopt;
      bool escaped = false;
      const std::size_t key_end = skip_string(text, i, escaped);
      if (key_end == std::string_view::npos || escaped) return std::nullopt;
      const std::string_view key = text.substr(i + 1, key_end - i - 2);
      i = skip_space(text, key_end);
      if (i >= text.size() || text[i] != ':') return std::nullopt;
      const std::size_t value_begin = skip_space(text, i + 1);
      const std::size_t value_end = skip_value(text, value_begin);
      if (value_end == std::string_view::npos || value_end == value_begin) return std::nullopt;
      index.emplace_back(key, text.substr(value_begin, value_end - value_begin));
      i = skip_space(text, value_end);
      if (i < text.size() && text[i] == ',') {
        i = skip_space(text, i + 1);
        continue;
      }
      if (i >= text.size() || text[i] != '}') return std::nullopt;
      i = skip_space(text, i + 1);
      break;
    }
  }
  if (i != text.size()) return std::nullopt;
  std::sort(index.begin(), index.end());
  for (std::size_t k = 1; k < index.size(); ++k) {
    if (index[k - 1].first == index[k].first) return std::nullopt;
  }
  return index;
}

const std::optional<CatalogueIndex>& catalogue_index(std::string_view language) {
  if (is_hr(language)) {
    static const std::optional<CatalogueIndex> hr = index_catalogue(kCatalogueHr);
    return hr;
  }
  static const std::optional<CatalogueIndex> en = index_catalogue(kCatalogueEn);
  return en;
}

// A text parameter goes in unchanged; anything else in its JSON form, so a number shows as
// its digits. Invalid UTF-8 inside a nested value is replaced rather than thrown about.
std::string parameter_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The text of one catalogue entry (none: the key itself), its plural form chosen by "count".
std::string translate_entry(const Json* entry, std::string_view language, std::string_view key,
                            const Json& params) {
  std::int64_t count = 0;
  if (params.is_object()) {
    if (auto it = params.find("count"); it != params.end()) count = json_to_int(*it).value_or(0);
  }
  if (entry != nullptr) {
    if (entry->is_string()) return fill_placeholders(entry->get_ref<const std::string&>(), params);
    if (entry->is_object()) {
      auto form = entry->find(plural_form(language, count));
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
  const std::optional<CatalogueIndex>& index = catalogue_index(language);
  if (!index) return translate(catalogue(language), language, key, params);
  const auto found = std::lower_bound(
      index->begin(), index->end(), key,
      [](const auto& entry, std::string_view wanted) { return entry.first < wanted; });
  if (found == index->end() || found->first != key) {
    return translate_entry(nullptr, language, key, params);
  }
  // A value that does not parse would have emptied the whole parse: the key stands.
  auto value = parse_json_strict(found->second);
  if (!value) return translate(catalogue(language), language, key, params);
  return translate_entry(&*value, language, key, params);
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
