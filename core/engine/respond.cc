#include "core/engine/respond.h"

namespace kestro {}  // namespace kestro
