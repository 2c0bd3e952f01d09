// The motion parts that move, turn, animate, fade or scale unit figures: the
// factory the motion table calls for their codes, and the facing of a grid
// offset that the knock-back segments turn to.
#pragma once

#include <cstdint>
#include <memory>

namespace plovik::battle::act {

class part_t;
class motion_values_t;

// The figure part of `kind` (code & 0xff) with its arguments read from
// `args` and the row code's flag bits; null for a kind that is no figure
// part.
std::shared_ptr<part_t> make_figure_part(int32_t kind, motion_values_t& args, int32_t flags);

// The facing 0 to 7 (0 north, clockwise) of the grid offset (dx, dz); -1 for
// the zero offset.
int32_t direction_of(int32_t dx, int32_t dz);

}  // namespace plovik::battle::act
