// Turns a motion's segment list into its timeline: the time each segment
// starts at, the end marker and the timing record the presentation reads.
#pragma once

#include "puppet/motion/anime.h"

namespace plovik::puppet {

class holder_t;

// Compiles `motion` once (later calls do nothing); pass times are measured
// on `holder` (none: every animation lasts 0). The source is released.
void compile_motion(anime_inf_t& motion, holder_t* holder);

// The end time of a compiled timeline: the time of its last entry, 0 without
// one.
double timeline_end(const anime_inf_t& motion);

}  // namespace plovik::puppet
