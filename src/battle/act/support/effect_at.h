// The "btSingly" effects of the act orders placed at units: the facade's
// effect operation fed from the act records (a spot, a battle unit, an
// action's user area and its target spots).
#pragma once

#include <cstdint>
#include <vector>

#include "battle/logic/orders/order_tree.h"
#include "battle/logic/orders/records.h"

namespace plovik::battle::act {

class action_t;
struct spot_t;  // unit id and area, 20 bytes

// At the spot's unit, placed from and to the spot's area.
node_ptr effect_at(Interface::interface_t& screen, int32_t effect, const spot_t& spot);
// At the battle unit, its grid area as source and target.
node_ptr effect_at(Interface::interface_t& screen, int32_t effect, unit::unit_t& unit);
// From the area of `source` (the words after its unit) to the spot.
node_ptr effect_at(Interface::interface_t& screen, int32_t effect, const spot_t& source, const spot_t& spot);
// From the source area at the two spots.
node_ptr effect_at(Interface::interface_t& screen, int32_t effect, const area4_t& source, const spot_t& first,
                   const spot_t& second);
// From the action's user area at every spot.
node_ptr effect_at(Interface::interface_t& screen, int32_t effect, const action_t& action,
                   const std::vector<spot_t>& spots);

}  // namespace plovik::battle::act
