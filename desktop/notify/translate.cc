#include "desktop/notify/translate.h"

#include <cctype>

#include "desktop/notify/catalogue_data.h"

namespace kestro {
namespace {

Json parse_catalogue(const char* text) {
  // The catalogues are checked at build time by their own tests; should one ever fail to parse,
  // an empty object makes every lookup fall back to its key instead of aborting.
  auto parsed = parse_json_strict(text);
  if (!parsed || !parsed->is_object()) return Json::object();
  return std::move(parsed).value();
}

bool is_hr(std::string_view language) { return language == kLanguageHr; }

// A text parameter goes in unchanged; anything else in its JSON form, so a number shows as
// its digits. Invalid UTF-8 inside a nested value is replaced rather than thrown about.
std::string parameter_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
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
  static const Json en = parse_catalogue(kCatalogueEn);
  static const Json hr = parse_catalogue(kCatalogueHr);
  return is_hr(language) ? hr : en;
}

std::string translate(std::string_view language, std::string_view key, const Json& params) {
  static const Json kNoParams = Json::object();
  const Json& named = params.is_object() ? params : kNoParams;

  std::int64_t count = 0;
  if (auto it = named.find("count"); it != named.end()) count = json_to_int(*it).value_or(0);

  const Json& entries = catalogue(language);
  std::string template_text(key);
  if (auto it = entries.find(key); it != entries.end()) {
    if (it->is_string()) {
      template_text = it->get<std::string>();
    } else if (it->is_object()) {
      auto form = it->find(plural_form(language, count));
      if (form == it->end()) form = it->find("other");
      if (form != it->end() && form->is_string()) template_text = form->get<std::string>();
    }
  }

  std::string out;
  out.reserve(template_text.size());
  std::size_t pos = 0;
  while (pos < template_text.size()) {
    const std::size_t open = template_text.find('{', pos);
    if (open == std::string::npos) break;
    const std::size_t close = template_text.find('}', open + 1);
    if (close == std::string::npos) break;
    out.append(template_text, pos, open - pos);
    const std::string name = template_text.substr(open + 1, close - open - 1);
    if (auto it = named.find(name); it != named.end()) {
      out += parameter_text(*it);
    } else {
      out.append(template_text, open, close - open + 1);
    }
    pos = close + 1;
  }
  out.append(template_text, pos, std::string::npos);
  return out;
}

}  // namespace kestro
