// The multi-step walk the rules hand back with a use: the floor's controller
// takes its record as its auto walk.
#pragma once

#include "battle/scene/main.h"

namespace plovik::battle::logic {

class walk_t {
 public:
  auto_walk_t record;
};

}  // namespace plovik::battle::logic
