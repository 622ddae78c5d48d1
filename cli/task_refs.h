// Short task references: the shortest tail of a task's id (hex digits, hyphens dropped) that
// no other task's id ends with, and at least four characters long. The tail of a version-7
// id is random, so references stay short and stay the same from run to run unless a new
// task happens to share the tail. Pure; any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/result.h"

namespace kestro::cli {

inline constexpr std::size_t kMinRefLength = 4;

// The reference of every id in `ids` (which should hold every task, deleted ones included,
// so that a reference never names two tasks).
std::map<std::string, std::string> short_refs(const std::vector<std::string>& ids);

struct RefError {
  std::vector<std::string> candidates;  // empty: no task matches
};

// The one id that `ref` names: the whole id, or a tail of it (letter case and hyphens
// ignored). Fails with the matching ids when there are several, with none when nothing fits.
Result<std::string, RefError> resolve_ref(std::string_view ref,
                                          const std::vector<std::string>& ids);

}  // namespace kestro::cli
