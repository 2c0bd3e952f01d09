/*
 * Builds the walk order and one form of the defeat order from a live unit, copying its values so
 * that later changes to the unit don't alter the order.
 */
#include "battle/logic/orders/actor_orders.h"

#include <limits>
#include <utility>

#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"

namespace plovik::battle::act {

namespace {

constexpr double kFramesPerSecond = 30;

// A unit kind's own step length: its record's step frames (the word at 24;
// 0 for none) as seconds.
double step_seconds(const unit::unit_t& unit) {
  const int32_t frames = unit.race ? unit.race.stack_limit_or_weapon_kind() : 0;
  // Dividing by a double keeps fractions: 15 frames give 0.5 s. NaN equals nothing, itself
  // included, so test for it with std::isnan.
  return frames != 0 ? frames / kFramesPerSecond : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

move_t::move_t(unit::unit_t& unit, bool attention, int32_t extra, int32_t speed_mode)
    : unit(unit.id()),
      cell_x(unit.area().x0),
      cell_z(unit.area().y0),
      facing(unit.dir),
      step_time(step_seconds(unit)),
      is_player((unit.type & unit::type_word::kPlayer) != 0 ? 1 : 0),
      is_valet((unit.type & unit::type_word::kValet) != 0 ? 1 : 0),
      attention(attention ? 1 : 0),
      extra(extra),
      speed_mode(speed_mode) {}

// Bit 2 is tested with mask 0x04, so foe flags of 0x06 set the result and 0x03 don't.
dead_to_hide_t::dead_to_hide_t(form_t form, unit::unit_t& unit, bool at_once, int32_t event_kind)
    : dead_to_hide_t(std::move(form), unit.id(), static_cast<gameid::RACE_ID>(unit.race_id()),
                     logic::ally_flags(unit) != 0, (logic::foe_flags(unit) & 0x04) != 0, at_once,
                     event_kind) {}

}  // namespace plovik::battle::act
