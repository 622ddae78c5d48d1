#include "core/engine/movement.h"

namespace kestro {}  // namespace kestro
