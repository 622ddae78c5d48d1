// The built-in content catalogue: the ordered lists of good deeds and health actions that
// the day plan rotates through by day number. The ids and their order are a contract with
// the mobile client (both clients pick the same id for the same date): ids are only ever
// appended, never reordered or renamed.
#pragma once

#include <string>
#include <vector>

namespace kestro {

struct ContentCatalogue {
  std::vector<std::string> good;
  std::vector<std::string> health;
};

// The embedded JSON text, exactly as shipped.
extern const char* const kBundledContent;

// Parses the embedded text. It is part of the program, so a malformed text is a programming
// error: the process stops with a message naming the broken expectation.
ContentCatalogue load_content_catalogue();

// The embedded catalogue, parsed on first use and shared read-only afterwards; any thread may
// call this.
const ContentCatalogue& bundled_content();

}  // namespace kestro
