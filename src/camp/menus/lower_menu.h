// The command menu of what lies at the player's feet in a battle: the item
// there (use or equip, the three actions, pick up, swap) or the skill of the
// floor object there.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/menus/menu_node.h"

namespace plovik::data {
class item_t;
}

namespace plovik::camp {

struct underfoot_t;

class lower_menu_t : public menu_node_t {
 public:
  lower_menu_t(const std::shared_ptr<lower_menu_t>& self, system_t& system, const chain_t& chain,
               const underfoot_t& underfoot);
  ~lower_menu_t() override;

  void build() override;
  void decide(menu2::CMenu2Item& item, const any::CAny& value, inputter::state_t& input, bool flag) override;
  void cursor_moved(const any::CAny* value, handles_t& handles) override;
  void on_switch_player(int32_t player) override;

  point_t position;
  std::shared_ptr<data::item_t> item;
  int32_t object_skill = 0;
  std::shared_ptr<void> balloon_show;
  std::shared_ptr<void> balloon_sheer;
  std::shared_ptr<void> item_balloon;
  bool no_equip_row = true;
};

}  // namespace plovik::camp
