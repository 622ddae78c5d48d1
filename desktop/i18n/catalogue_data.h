// The translation catalogues, compiled in from ui/i18n/en.json and ui/i18n/hr.json at build
// time (see cmake/embed_text.cmake). Read-only for the life of the process.
#pragma once

namespace kestro {

extern const char* const kCatalogueEn;
extern const char* const kCatalogueHr;

}  // namespace kestro
