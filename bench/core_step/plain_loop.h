// The sub-step's yardstick: one virtual call per node, nothing else.
#pragma once

#include <vector>

#include "core/driver/driver.h"
#include "core/nodes.h"

namespace bench {

// Calls advance on every node in order. Built apart from the node classes
// the benchmark defines, so, like the core's own walk, it sees only the
// interface and makes each call through it: in their file the compiler
// would check the type and inline the body instead, and the yardstick would
// time no calls at all.
void advance_each(const std::vector<plovik::advancer::node_t*>& nodes,
                  const plovik::inputter::state_t& state);

// The same for the running driver nodes the sub-step drives.
void drive_each(const std::vector<plovik::driver::has_on_drive_t*>& nodes);

}  // namespace bench
