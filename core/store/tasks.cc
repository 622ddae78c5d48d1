#include "core/store/tasks.h"

namespace kestro {}  // namespace kestro
