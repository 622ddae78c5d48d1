// The built-in notification icon, a PNG image that the reminder thread writes into the data
// directory so that the notifier can show it. Static, read-only data; any thread may read it.
#pragma once

#include <span>

namespace kestro {

// The PNG file's bytes.
std::span<const unsigned char> reminder_icon_png();

}  // namespace kestro
