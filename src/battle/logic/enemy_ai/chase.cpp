// The enemy's pursuit: its `chase` counter, kept by what it sees and the
// alarm, and the steps towards the player and the valets it sees, or away
// from them for a unit that does not engage.
#include <algorithm>
#include <cstdlib>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/enemy_ai/enemy_context.h"
#include "battle/logic/npc_steps/npc_steps.h"
#include "battle/logic/reach/reach.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/sight/sight.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"

namespace plovik::battle::logic {
namespace chase_local {

// The counter of a unit that has someone in its own room in view.
constexpr int32_t kRoomChase = 15;

bool seen_in_room(const seen_map_t& seen, int32_t room) { return room != -1 && seen.count(room) != 0; }

}  // namespace chase_local
using namespace chase_local;

void set_chase(unit::unit_t& enemy, ai_t& log, const seen_map_t& seen, npc_sight_t sight, int32_t room,
               int32_t mode, int32_t value) {
  log.woken = 0;
  if (!sight.blind && seen_in_room(seen, room)) {
    log.chase = kRoomChase;
    return;
  }
  if (mode > 0) {
    log.chase = value;
    return;
  }
  if (mode == 0) {
    for (const auto& [key, other] : seen)
      if (near_unit(enemy, *other, room, sight.radius, sight.blind)) {
        log.chase = value;
        return;
      }
  }
  if (room != -1 || log.trail.empty() || !enemy.owner) return;
  if (room_index(*enemy.owner, log.trail.front()) != -1) log.chase = 0;
}

namespace enemy_ai {

void update_chase(context_t& c) {
  ai_t& log = c.log;
  const bool in_own_room = seen_in_room(c.seen, c.room);
  if (c.alarmed) {
    log.chase = c.sees_someone ? std::max(std::abs(log.chase), 1) : 0;
  } else if (log.chase == 0 && log.wander == 0) {
    chase_after(c, c.sees_someone ? 1 : -1, 1);
  } else if (log.woken && c.sees_someone) {
    log.woken = 0;
    log.chase = in_own_room ? kRoomChase : 1;
  } else if (c.engage && log.chase < 3) {
    if (in_own_room)
      log.chase = kRoomChase;
    else if (c.sees_someone)
      log.chase = 1;
  }
}

bool approach_targets(context_t& c) {
  const int32_t result =
      approach_step(c.orders, c.unit, c.mode, false, false, c.sees_player, c.room, c.player.area());
  if (result == 1) return true;
  if (result == -1 && c.unit.has_passive(unit::passive_kind::kAttackSkill)) {
    const data::skill_record_t attack = c.unit.attack_record().skill;
    if (in_reach(c.unit, c.player.area(), attack && row_line(attack), attack_reach_union(c.unit)))
      return true;
  }
  if (!c.others_seen) return false;
  for (const auto& [room, other] : c.seen)
    if (approach_step(c.orders, c.unit, c.mode, false, false, true, c.room, other->area()) != 0) return true;
  return false;
}

bool pursue(context_t& c) {
  c.log.woken = 0;
  if (c.log.chase <= 0) return false;
  --c.log.chase;
  if (c.engage) return approach_targets(c);
  return flee_step(c.orders, c.unit, c.mode, c.player);
}

}  // namespace enemy_ai
}  // namespace plovik::battle::logic
