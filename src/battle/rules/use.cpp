/*
 * Builds the use record for each way a use can start: a skill, a floor event, a bag slot, a floor
 * item or an item in flight. Each constructor sets only what its source knows, and the defaults
 * left in the other members tell the sources apart.
 */
#include "battle/rules/use.h"

#include <utility>

#include "battle/unit/litem.h"

namespace plovik::battle::logic {
namespace {

// The item a floor object holds, when it is a floor item.
const data::item_t* held_item(const std::shared_ptr<unit::object_t>& object) {
  // A null object or one of another kind gives null; otherwise the pointer is valid only while the
  // object lives.
  const auto* lying = dynamic_cast<const unit::litem_t*>(object.get());
  return lying ? &lying->item : nullptr;
}

}  // namespace

use_t::use_t(data::skill_record_t skill, std::weak_ptr<unit::unit_t> target, uint8_t announce)
    : record(skill), announce(announce), target(std::move(target)) {}

use_t::use_t(data::skill_record_t record, int32_t cause_value, data::skill_record_t cause,
             uint8_t targets_wanted)
    : record(record), cause_value(cause_value), cause(cause), targets_wanted(targets_wanted) {}

// An empty record leaves the item id at 0.
use_t::use_t(int32_t bag_slot, data::skill_record_t record, int32_t value)
    : record(record), item_id(record ? record.id() : 0), bag_slot(bag_slot), value(value) {}

use_t::use_t(const std::shared_ptr<unit::object_t>& object, data::skill_record_t record, int32_t value)
    : record(record), item(object), value(value) {
  if (const data::item_t* held = held_item(object)) item_id = held->id;
}

// The copy makes in_flight() true and outlives the holder, which is referenced only weakly.
use_t::use_t(const std::shared_ptr<unit::object_t>& holder, data::skill_record_t record,
             data::skill_record_t skill, std::shared_ptr<void> extra)
    : record(record), skill(skill), item(holder), keep_a(std::move(extra)) {
  if (const data::item_t* held = held_item(holder)) {
    item_id = held->id;
    item_copy = std::make_shared<data::item_t>(*held);
  }
}

}  // namespace plovik::battle::logic
