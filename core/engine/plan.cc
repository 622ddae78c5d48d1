#include "core/engine/plan.h"

namespace kestro {}  // namespace kestro
