#include "battle/logic/orders/actor_orders.h"

#include "battle/unit/unit.h"

namespace plovik::battle::act {

move_t::move_t(unit::unit_t& unit, bool attention, int32_t extra, int32_t speed_mode)
    : unit(unit.id()),
      cell_x(unit.area().x0),
      cell_z(unit.area().y0),
      facing(unit.dir),
      attention(attention ? 1 : 0),
      extra(extra),
      speed_mode(speed_mode) {}

}  // namespace plovik::battle::act
