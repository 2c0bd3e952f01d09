/*
 * Collects the live party members, the player first and then the valets, and lets chain_around cut
 * the list down to the run around the given unit.
 */
#include "battle/unit/unit_chain.h"

#include <memory>
#include <utility>
#include <vector>

#include "battle/mode/battle_mode.h"
#include "battle/unit/valet_unit.h"

namespace plovik::battle::unit {

has_unit_chain_t::chain_t party_chain(const unit_t& self) {
  battle_t* battle = self.owner;
  if (!battle) return {};
  std::vector<std::shared_ptr<unit_t>> members;
  // One place more than the valets, for the player.
  members.reserve(battle->valet_order.size() + 1);
  if (std::shared_ptr<unit_t> player = battle->player(); player && player->hp() >= 1.0)
    members.push_back(std::move(player));
  battle->for_each_valet([&](const std::shared_ptr<valet_unit_t>& valet) {
    if (valet->hp() >= 1.0) members.push_back(valet);
  });
  return has_unit_chain_t::chain_around(self, std::move(members));
}

}  // namespace plovik::battle::unit
