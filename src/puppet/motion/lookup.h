// Finds the timeline of a motion name for one figure: its table entry's
// definition, the kind's default segments, or a one-segment timeline that
// plays the animation of that name.
#pragma once

#include <memory>

#include "puppet/motion/anime.h"

namespace plovik::puppet {

class implement_t;

// The compiled timeline of `name` on `body`, as a request (`loop`) or a
// direct play; null only for a body without a table entry.
std::shared_ptr<anime_inf_t> find_timeline(implement_t& body, const name_t& name, bool loop);

}  // namespace plovik::puppet
