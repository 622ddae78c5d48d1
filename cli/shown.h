// The suggestion that `now` showed last, kept in a small file in the data directory, so that
// done, later and not-today answer what the user saw rather than whatever would be suggested
// a moment later. Main thread only; the file is replaced whole, so a reader never sees half.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/util/json.h"
#include "core/util/result.h"

namespace kestro::cli {

struct Shown {
  std::optional<std::int64_t> available;  // the --minutes it was shown for
  Json suggestion;                        // the Suggestion as get_today gave it
  Json alternatives = Json::array();      // its alternatives, in order
};

// Remembers `shown`. On failure the record of an earlier card is removed as well, where it
// can be, so that no answer goes to a card other than the one on screen; the error is the
// reason, for the user.
Result<void, std::string> remember_shown(const std::filesystem::path& data_dir, const Shown& shown);

// The suggestion shown last; none when nothing was shown or the file is unreadable.
std::optional<Shown> last_shown(const std::filesystem::path& data_dir);

}  // namespace kestro::cli
