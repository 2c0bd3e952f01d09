// The camera moves the act orders ask for, in the facade's terms: a grid
// area, a cell or a float grid point, with no height and the default rates
// unless the caller gives them.
#pragma once

#include "battle/logic/orders/order_tree.h"
#include "battle/logic/orders/records.h"

namespace plovik::battle::act {

node_ptr look_at_area(Interface::interface_t& screen, const area4_t& area);
node_ptr look_at_area(Interface::interface_t& screen, const area4_t& area, float height);
node_ptr look_at_cell(Interface::interface_t& screen, float rate, horizontal_t<int> cell);
node_ptr look_at_point(Interface::interface_t& screen, horizontal_t<float> point);
node_ptr look_at_point(Interface::interface_t& screen, horizontal_t<float> point, float height);

}  // namespace plovik::battle::act
