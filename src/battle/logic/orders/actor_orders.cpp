#include "battle/logic/orders/actor_orders.h"

#include <utility>

#include "battle/logic/relation/relation.h"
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

dead_to_hide_t::dead_to_hide_t(form_t form, unit::unit_t& unit, bool at_once, int32_t event_kind)
    : dead_to_hide_t(std::move(form), unit.id(), static_cast<gameid::RACE_ID>(unit.race_id()),
                     logic::ally_flags(unit) != 0, (logic::foe_flags(unit) & 0x04) != 0, at_once,
                     event_kind) {}

}  // namespace plovik::battle::act
