#include "core/store/preferences.h"

namespace kestro {}  // namespace kestro
