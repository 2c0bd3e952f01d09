// The dead-to-hide-like order maker.
#include "battle/logic/orders/dead_to_hide_like.h"

#include <new>
#include <utility>

#include "battle/unit/unit.h"

namespace plovik::battle::act {

std::shared_ptr<dead_to_hide_like_t> make_dead_to_hide_like_t(const unit_ids_t& context, unit::unit_t& unit,
                                                              bool carried, bool at_once, double time,
                                                              int32_t layer) {
  // The second argument's type picks the overload: an id and the race record go to the one below,
  // which makes the order.
  return make_dead_to_hide_like_t(context, unit.id(), unit.race, carried, at_once, time, layer);
}

std::shared_ptr<dead_to_hide_like_t> make_dead_to_hide_like_t(const unit_ids_t& context, unit_id unit,
                                                              data::unit_record_t record, bool carried,
                                                              bool at_once, double time, int32_t layer) {
  // An empty record gives kind 0.
  const auto kind = static_cast<gameid::RACE_ID>(record ? record.id() : 0);
  // With no context, unit 7 goes into the form as its lone target; with context {3, 4} that slot
  // is 0 and the list counts. The order itself still carries unit 7 either way.
  toppable_t::form_t form{context.empty() ? unit : 0, context, false, true, layer};
  try {
    return std::make_shared<dead_to_hide_like_t>(std::move(form), unit, kind, carried, at_once, time);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace plovik::battle::act
