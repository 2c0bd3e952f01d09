// The maker of the order that takes a unit off the field the way a defeated
// one goes, for the unit as an object or from its fields.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/orders/actor_orders.h"
#include "data/records.h"

namespace plovik::battle::act {

// A new order for the unit with the two flags and the time (seconds), synced
// on `layer`. With a non-empty `context` the order carries that id list as
// its targets; otherwise it aims at the unit alone. Null when it cannot be
// allocated.
std::shared_ptr<dead_to_hide_like_t> make_dead_to_hide_like_t(const unit_ids_t& context, unit::unit_t& unit,
                                                              bool carried, bool at_once, double time,
                                                              int32_t layer);
// The same from the unit's id and unit record (its kind is the record's id).
std::shared_ptr<dead_to_hide_like_t> make_dead_to_hide_like_t(const unit_ids_t& context, unit_id unit,
                                                              data::unit_record_t record, bool carried,
                                                              bool at_once, double time, int32_t layer);

}  // namespace plovik::battle::act
