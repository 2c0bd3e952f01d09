// The use record every resolution of a skill or item passes around (what is
// used, by which item, aimed at whom), and the record a use callback of a
// player's command receives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/item.h"
#include "data/records.h"

namespace plovik::battle::act {
class suborder_t;
}
namespace plovik::battle::unit {
class object_t;
class unit_t;
}  // namespace plovik::battle::unit

namespace plovik::battle::logic {

inline constexpr int32_t kNoBagSlot = static_cast<int32_t>(0x80000000u);

class use_t {
 public:
  using suborder_list_t = std::vector<std::unique_ptr<act::suborder_t>>;

  use_t() = default;
  // A skill used by a unit, aimed at `target` (empty: a cell or direction).
  use_t(data::skill_record_t skill, std::weak_ptr<unit::unit_t> target, uint8_t announce);
  // A use a floor event causes; `targets_wanted` 0 with a cause affects nobody.
  use_t(data::skill_record_t record, int32_t cause_value, data::skill_record_t cause, uint8_t targets_wanted);
  // The item in bag slot `bag_slot`, by its own record.
  use_t(int32_t bag_slot, data::skill_record_t record, int32_t value);
  // The item lying in `object` (a floor item), by its own record.
  use_t(const std::shared_ptr<unit::object_t>& object, data::skill_record_t record, int32_t value);
  // An item in flight held by `holder`: `record` is the action, `skill` the
  // item's effect; `extra` is kept with the use and released with it.
  use_t(const std::shared_ptr<unit::object_t>& holder, data::skill_record_t record,
        data::skill_record_t skill, std::shared_ptr<void> extra);

  // The record whose rows, range and flags the use resolves by.
  data::skill_record_t effective() const { return skill ? skill : record; }
  // The record whose display id the act action shows.
  data::skill_record_t shown() const { return display ? display : effective(); }
  // The primary record is an item's own record (type 1).
  bool is_item_use() const { return record && record.type() == 1; }
  // An item carried through the air by the use (a throw).
  bool in_flight() const { return item_copy != nullptr; }
  bool from_bag() const { return bag_slot != kNoBagSlot; }

  // Declared in this order so that the members are released as a use ends:
  // on_done, the two kept references, target, item_copy, then item.
  data::skill_record_t record;
  data::skill_record_t skill;
  data::skill_record_t display;
  int32_t item_id = 0;
  std::weak_ptr<unit::object_t> item;
  int32_t bag_slot = kNoBagSlot;
  std::shared_ptr<data::item_t> item_copy;
  int32_t cause_value = 0;
  data::skill_record_t cause;
  uint8_t announce = 0;
  uint8_t targets_wanted = 1;
  data::skill_record_t row_override;
  std::weak_ptr<unit::unit_t> target;
  std::shared_ptr<void> keep_a;  // the item holder's extra reference
  std::shared_ptr<void> keep_b;  // the caller's own
  int32_t value = 0;
  std::function<void(suborder_list_t&)> on_done;
};

// What a use callback of the player's command resolves: who uses what.
class use_command_t {
 public:
  unit::unit_t* user = nullptr;
  use_t use;
  // The flick-weapon mode handed to the callbacks.
  int32_t flick = 0;
};

}  // namespace plovik::battle::logic
