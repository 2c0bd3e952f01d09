// An item lying on a floor cell, which can be picked up.
#pragma once

#include "battle/unit/lower.h"
#include "data/item.h"

namespace plovik::battle::unit {

struct litem_init_t : lower_base_init_t {
  data::item_t item;

  // A new item on `cell`, the item copied as a floor item keeps it.
  static litem_init_t from_args(battle_t* battle, int32_t* counter, data::unit_record_t record,
                                horizontal_t<int> cell, const data::item_t& item);
};

// The part of an item a floor item keeps: id, record and flag bytes always;
// equipment also its owner, level and append words, any other item only its
// count and rot.
data::item_t floor_item_copy(const data::item_t& item);

class litem_t : public lower_t {
 public:
  explicit litem_t(const litem_init_t& init);
  ~litem_t() override;

  // Slot 1: the floor object's keys, then "item" unless the item id is 0.
  void save(pdlWriter& out) override;
  // Slot 4: the item's long text with its icon and level.
  string_t name() override;
  // Slot 5: the item's short text with its icon and level.
  string_t label() override;
  // Slot 6: the item's floor text.
  string_t debug_name() override;

  data::item_t item;
};

}  // namespace plovik::battle::unit
