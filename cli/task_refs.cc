/*
 * Builds and resolves short task references. short_refs compacts each id (hyphens dropped, A–Z
 * lowercased) and reverses it, then sorts the results. Each id then gets the shortest tail one
 * longer than the longest tail it shares with a sorted neighbour, never under kMinRefLength and
 * never over the whole compact id. resolve_ref compacts the typed reference the same way and
 * matches whole ids first, then tails.
 */
#include "cli/task_refs.h"

#include <algorithm>

namespace kestro::cli {
namespace {

std::string compact(std::string_view id) {
  std::string out;
  for (char c : id) {
    if (c == '-') continue;
    // Only ASCII capitals are lowered; other bytes pass through unchanged.
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

std::size_t common_tail(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

}  // namespace

std::map<std::string, std::string> short_refs(const std::vector<std::string>& ids) {
  // Sorted by their reversed text, ids that share a tail sit next to each other, so each
  // id's longest shared tail is with one of its two neighbours.
  std::vector<std::pair<std::string, std::string>> reversed;  // reversed compact, id
  reversed.reserve(ids.size());
  for (const std::string& id : ids) {
    std::string key = compact(id);
    std::reverse(key.begin(), key.end());
    reversed.emplace_back(std::move(key), id);
  }
  std::sort(reversed.begin(), reversed.end());
  std::map<std::string, std::string> refs;
  for (std::size_t i = 0; i < reversed.size(); ++i) {
    const std::string& key = reversed[i].first;
    std::size_t shared = 0;
    // Reversed keys: a shared tail is a shared prefix here.
    auto prefix = [&](std::size_t j) {
      const std::string& other = reversed[j].first;
      std::size_t n = 0;
      while (n < key.size() && n < other.size() && key[n] == other[n]) ++n;
      return n;
    };
    if (i > 0) shared = std::max(shared, prefix(i - 1));
    if (i + 1 < reversed.size()) shared = std::max(shared, prefix(i + 1));
    // A tail of 5 shared with a neighbour gives 6 characters, no shared tail gives 4, and a
    // 3-character key stays 3; two equal compact ids both get the whole key.
    const std::size_t length = std::min(key.size(), std::max(kMinRefLength, shared + 1));
    std::string ref = key.substr(0, length);
    std::reverse(ref.begin(), ref.end());
    // Keyed by the id as given, so a repeated id in `ids` keeps one entry.
    refs[reversed[i].second] = std::move(ref);
  }
  return refs;
}

Result<std::string, RefError> resolve_ref(std::string_view ref,
                                          const std::vector<std::string>& ids) {
  const std::string wanted = compact(ref);
  RefError error;
  // A reference that is empty, or only hyphens, matches nothing and fails with no candidates.
  if (wanted.empty()) return unexpected(std::move(error));
  for (const std::string& id : ids) {
    const std::string candidate = compact(id);
    // A whole-id match wins at once, even when other ids end with the same text.
    if (candidate == wanted) return id;
    if (common_tail(candidate, wanted) == wanted.size()) error.candidates.push_back(id);
  }
  // Exactly one tail match resolves; none or several fail, carrying the list.
  if (error.candidates.size() == 1) return error.candidates.front();
  return unexpected(std::move(error));
}

}  // namespace kestro::cli
