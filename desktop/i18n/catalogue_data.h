// The translation catalogues, compiled in from ui/i18n/en.json and ui/i18n/hr.json at build
// time: as their text (cmake/embed_text.cmake), for whoever needs the whole object, and as
// tables sorted by key (cmake/catalogue_table.cmake), for lookups. Read-only for the life of
// the process.
#pragma once

#include <span>
#include <string_view>

namespace kestro {

extern const char* const kCatalogueEn;
extern const char* const kCatalogueHr;

// One key's texts: a plain text, or the plural forms the catalogue gives (null where absent).
struct CatalogueEntry {
  std::string_view key;
  const char* text;
  const char* one;
  const char* few;
  const char* other;
};

extern const std::span<const CatalogueEntry> kCatalogueTableEn;
extern const std::span<const CatalogueEntry> kCatalogueTableHr;

}  // namespace kestro
