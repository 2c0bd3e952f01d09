// What the two dropping kinds share: putting bag items on the floor under one
// display token, the list of floor items the presentation lets fall, and the
// orders that close a drop.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/orders/actor_orders.h"
#include "battle/mode/battle_mode.h"
#include "data/battle/btText.h"
#include "data/item.h"
#include "stratum/grid/grid_types.h"

namespace plovik::driver {
class node_t;
}
namespace plovik::battle::act {
class action_t;
}
namespace plovik::battle::unit {
class unit_t;
}

namespace plovik::battle::logic {

class floor_drops_t {
 public:
  floor_drops_t();

  // Makes a floor item of `item` on the cell, its figure hidden until the
  // drop's orders have played; false when nothing was made (the caller keeps
  // the item).
  bool drop(system_t::implement_t& battle, const data::item_t& item, horizontal_t<int32_t> cell);

  // Appends the drop's orders: the falling items when any floor item was
  // made, then, when a figure was queued, the unit's refresh, the kept lines
  // and the token's release, all at timing point 4.
  void finish(act::action_t& act, unit::unit_t& unit, const std::vector<message_t>& lines);

  bool any_figure() const { return figures_ > 0; }
  const std::vector<act::drop_items_t::item_t>& listed() const { return listed_; }

 private:
  std::shared_ptr<driver::node_t> token_;
  std::vector<act::drop_items_t::item_t> listed_;
  int32_t figures_ = 0;
};

}  // namespace plovik::battle::logic
