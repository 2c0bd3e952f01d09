// What the battle calls of the battle presentation, which turns the rules'
// orders into screen commands; filled by the presentation when it registers.
// An empty entry answers as a floor without presentation: nothing is played
// and the chain ends at once (an empty node). Call them through call_or /
// call_if (battle/link_call.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/rules_link.h"

namespace plovik::driver {
class node_t;
}

namespace plovik::Interface {
class interface_t;
}

namespace plovik::battle {

struct presentation_table_t {
  // Plays each non-null order in list order over the screen; the node ending
  // the chain (absent: empty).
  std::function<std::shared_ptr<driver::node_t>(Interface::interface_t& screen,
                                                const act::order_list_t& orders)>
      run_orders;
  // Plays a lone motion (a motion id) of a unit over the screen, the unit
  // acting on itself; the node the play ends its first half with (absent:
  // empty).
  std::function<std::shared_ptr<driver::node_t>(Interface::interface_t& screen, int32_t motion,
                                                unit::unit_t& unit)>
      present_action;
  // The facing 0 to 7 of an offset (x, z), clockwise from north (+z); -1 for
  // the zero offset (absent: -1).
  std::function<int32_t(float x, float z)> direction_of_f;
};

// The process-wide table; empty until the presentation registers.
presentation_table_t& presentation_table();

}  // namespace plovik::battle
