// The developer console's emptying of the floor: the swept floor objects,
// then the ordinary enemies, then the bosses.
#include "battle/logic/follow/follow.h"
#include "battle/logic/helpers/leave_handling.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/replace/replacement.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"

namespace plovik::battle::logic {
namespace clear_enemies_local {

constexpr uint8_t kBossFlag = 0x02;

// Hands the first enemy of the unit map (in id order) whose boss bit is
// `boss` to the defeated-enemy handling, again from the start after each,
// until a walk finds none. The handling takes the unit out of the map, which
// is why every walk starts over.
void defeat_all(act::order_list_t& out, system_t::implement_t& battle, bool boss) {
  for (;;) {
    std::shared_ptr<unit::unit_t> next;
    for (const auto& [id, unit] : battle.units) {
      if (unit && dynamic_cast<unit::enemy_unit_t*>(unit.get()) &&
          ((foe_flags(*unit) & kBossFlag) != 0) == boss) {
        next = unit;
        break;
      }
    }
    if (!next) return;
    bool defeated = false;
    defeat_enemy(out, *next, defeated);
    // A unit the handling left in the map would be met again forever.
    if (const auto it = battle.units.find(next->id()); it != battle.units.end() && it->second == next)
      battle.units.erase(it);
  }
}

}  // namespace clear_enemies_local
using namespace clear_enemies_local;

act::order_list_t clear_enemies(system_t& system) {
  auto& battle = static_cast<system_t::implement_t&>(system);
  act::order_list_t out;
  for (const unit::unit_id_t id : take_swept_objects(battle))
    out.push_back(std::make_shared<act::del_unit_actor_t>(act::synced(id), id));
  defeat_all(out, battle, false);
  defeat_all(out, battle, true);
  return out;
}

}  // namespace plovik::battle::logic
