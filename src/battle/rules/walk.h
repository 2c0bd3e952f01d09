// The multi-step walk the rules hand back with a use (the walk kind's record
// in the user's participant): the floor's controller takes its record as its
// auto walk.
#pragma once

#include "battle/scene/main.h"

namespace plovik::battle::logic {

struct walk_record_t {
  auto_walk_t record;
};

}  // namespace plovik::battle::logic
