// The follow step and the program-wide follower list; walks over units that
// may end units while they run.
#include "battle/unit/follow.h"

#include <algorithm>

#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/npc_unit.h"

namespace plovik::battle::unit {

std::vector<std::weak_ptr<unit_t>>& followers() {
  static std::vector<std::weak_ptr<unit_t>> list;
  return list;
}

void prune_followers() {
  auto& list = followers();
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
}

void for_each_follower(const std::function<void(unit_t&)>& fn) {
  // By index: the call may register new followers (they are visited too).
  for (size_t i = 0; i < followers().size(); ++i)
    if (const std::shared_ptr<unit_t> held = followers()[i].lock()) fn(*held);
}

void update_follow(npc_unit_t& unit, int32_t mode, act::order_list_t& out, player_unit_t* player) {
  if (!unit.follows) return;
  // Held for the whole step: a handler may take the unit out of the battle.
  const std::shared_ptr<object_t> held = unit.weak_from_this().lock();
  if (unit.follow_state < 0) {
    unit.follow_state = 1;
    followers().push_back(std::static_pointer_cast<unit_t>(held));
  }
  const rules_table_t& rules = rules_table();
  const int32_t found = call_or(rules.check_follow, int32_t{0}, static_cast<unit_t&>(unit), mode);
  if (!player) return;
  if (found == 1)
    call_if(rules.on_follow_found, static_cast<unit_t&>(unit), out, *player);
  else if (found == 2)
    call_if(rules.on_follow_lost, static_cast<unit_t&>(unit), out, *player);
}

void for_each_unit(system_t::implement_t& battle, const std::function<void(unit_t&)>& fn) {
  std::vector<unit_id_t> ids;
  ids.reserve(battle.units.size());
  for (const auto& [id, unit] : battle.units) ids.push_back(id);
  for (const unit_id_t id : ids) {
    const auto it = battle.units.find(id);
    if (it == battle.units.end() || !it->second) continue;
    const std::shared_ptr<unit_t> held = it->second;
    fn(*held);
  }
}

}  // namespace plovik::battle::unit
