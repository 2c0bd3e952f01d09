// Whether a unit may stand on an area or step in a direction, how a blocked
// diagonal step slides along a wall, and how a unit turns toward an angle.
#pragma once

#include <cstdint>

#include "battle/rules_link.h"

namespace plovik::battle {

// Occupancy rules of can_stand.
namespace occupancy {
constexpr int32_t kOthersButResting = 1;  // companions at rest do not block
constexpr int32_t kFloorOnly = 2;         // only the floor counts
// 0 lets a player-side mover pass a companion at rest that has not acted this
// turn and comes later in the party order; 3 (and 0 for others) lets nobody pass.
constexpr int32_t kPartyOrder = 0;
constexpr int32_t kNobody = 3;
}  // namespace occupancy

// The area is walkable and the occupancy rule lets the mover take it.
bool can_stand(unit::unit_t& mover, int32_t rule, const area_t& area);
// The same for the mover's size at the point.
bool can_stand_at(unit::unit_t& mover, int32_t rule, cell_t point);
// The mover's area shifted by the direction's step (none above 7): mode 3
// walkable and free of others, other modes can_stand by the mover's side;
// a diagonal also needs both orthogonal neighbour areas walkable.
bool can_step(unit::unit_t& mover, int32_t direction, int32_t mode);
// The direction when the mover can step in it; else a direction along the
// wall that leads toward the angle (radians, clockwise from north), or -1.
int32_t slide_direction(unit::unit_t& mover, int32_t direction, float angle);
// The direction `steps` eighths from `current` toward the angle, when the
// mover is not already facing it (within one degree) and the cell that way
// is open; else -1.
int32_t turn_toward(unit::unit_t& mover, int32_t current, float angle, int32_t steps);

}  // namespace plovik::battle
