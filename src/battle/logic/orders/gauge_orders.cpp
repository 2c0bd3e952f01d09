/*
 * Copies unit facts and changed numbers into the gauge orders for HP, floating HP, TP and level.
 * Each order takes its target from the unit's id and holds plain values, not a reference to the
 * snapshot it was made from.
 */
#include "battle/logic/orders/gauge_orders.h"

#include <utility>

namespace plovik::battle::act {

change_hp_t::change_hp_t(form_t form, const unit_snapshot_t& unit, const hp_delta_t& hp, bool pop,
                         double delay)
    : toppable_kind_t(std::move(form)),
      has_target_t{unit.id},
      hp(hp),
      area(unit.area),
      is_player(unit.is_player),
      is_valet(unit.is_valet),
      pop(pop ? 1 : 0),
      delay(delay) {}

// The five values fill hp_pop_t by position, so their order here must match its fields.
pop_hp_t::pop_hp_t(form_t form, const unit_snapshot_t& unit, const hp_delta_t& hp, bool pop, double delay)
    : toppable_kind_t(std::move(form)),
      has_target_t{unit.id},
      hp{hp.before, hp.after, hp.maximum, hp.change, hp.saturate},
      area(unit.area),
      zero_is_loss(pop ? 1 : 0),
      delay(delay) {}

change_tp_t::change_tp_t(form_t form, unit_id unit, int32_t value, int32_t maximum)
    : toppable_kind_t(std::move(form)), has_target_t{unit}, value(value), maximum(maximum) {}

// The argument gained becomes pop, while the level and HP figures are stored as passed, with no
// check against the snapshot.
change_lv_t::change_lv_t(form_t form, const unit_snapshot_t& unit, int32_t level, double hp_after,
                         double hp_maximum, int32_t gained, int32_t footer_mode, bool with_sound)
    : toppable_kind_t(std::move(form)),
      has_target_t{unit.id},
      level(level),
      hp_after(hp_after),
      hp_maximum(hp_maximum),
      pop(gained),
      area(unit.area),
      footer_mode(footer_mode),
      is_player(unit.is_player),
      is_valet(unit.is_valet),
      with_sound(with_sound ? 1 : 0) {}

}  // namespace plovik::battle::act
