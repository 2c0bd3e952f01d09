// One step of a unit on the grid: the direction it really goes (confusion,
// veering), the move itself, the player's attention flag and the walk order.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::logic {

// Moves the unit one cell (direction 0 to 7; 8 turns it in place) and appends
// one walk order, unless confusion loses the step. `extra_mode` is the
// decisions' extra-turn mode (0, 1 or 2); `steady` keeps confusion off. Makes
// no placement test for the asked direction: callers test it first. Always
// true: a lost step still counts as taken.
bool take_step(act::order_list_t& orders, unit::unit_t& unit, int32_t extra_mode, int32_t direction,
               bool steady);

// The last hostile unit that caught the player's attention on a step; kept for
// the program's life, dropped when the unit goes.
std::weak_ptr<unit::unit_t>& attention_unit();

// Fills the rules table's walk step (mode 0, not steady) with take_step.
void register_step(rules_table_t& rules);

}  // namespace plovik::battle::logic
