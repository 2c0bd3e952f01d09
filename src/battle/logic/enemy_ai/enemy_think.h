// What an enemy does at one step of the turn: use a skill, move one cell or
// nothing, from what it sees, the floor alarm and its decision log.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "battle/logic/relation/relation.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"
#include "data/random.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

class ai_t;

// Arguments and result as npc_decide's.
int32_t enemy_think(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& enemy,
                    int32_t mode, unit::unit_t& player, int32_t step_kind, bool may_use, bool may_move);

// The units an enemy sees in one decision, keyed by the room each stands in
// (-1 outside rooms): the valets near it, or else the player alone.
using seen_map_t = std::multimap<int32_t, unit::unit_t*>;

// Updates the enemy's `chase` after a decision: 15 when it is not blind and
// sees someone in `room`; else with mode 0 `value` when a seen unit is near,
// with a mode above 0 `value` always; otherwise, outside rooms, 0 when the
// newest trail cell lies in a room. `woken` is cleared first.
void set_chase(unit::unit_t& enemy, ai_t& log, const seen_map_t& seen, npc_sight_t sight, int32_t room,
               int32_t mode, int32_t value);

// The cell a wandering enemy at `position` aims at next in the room
// rectangle `room` (x1, y1 exclusive): a quarter turn further round the room
// in the sense of the sign of `wander`, shifted by two draws of `stream`.
stratum::grid_point_t wander_goal(const stratum::grid_rect_t& room, stratum::grid_point_t position,
                                  int32_t wander, Xorshift::xorshift_t<64>& stream);

// The length of a new wander: 1 for a one-step wanderer, else 10 to 30;
// negative, with one chance in two, to circle the other way.
int32_t new_wander(bool one_step, Xorshift::xorshift_t<64>& stream);

}  // namespace plovik::battle::logic
