// The running jump of a warp: while an executor lives its figure stands at
// the warp's destination; its end brings the figure back.
#pragma once

#include <memory>

#include "battle/warp.h"

namespace plovik::Interface {

class actor_t;

// The warp's running executor for the actor, or a new one when none runs;
// empty when the actor is not the warp owner's figure.
std::shared_ptr<warp_t::executor_t> executor_for(warp_t& warp, actor_t& actor);

}  // namespace plovik::Interface
