// The enemy decision: skill first, then perception, threat, pursuit,
// wandering and the way out of the room, each stage handing on or ending it.
#include "battle/logic/enemy_ai/enemy_think.h"

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_fields.h"
#include "battle/logic/enemy_ai/enemy_context.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/sight/sight.h"
#include "battle/logic/usability/skill_usability.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"

namespace plovik::battle::logic {
namespace enemy_think_local {

// Mode 2 after a move: only a unit with an unbounded extra action may still use a skill.
bool may_use_after_move(unit::unit_t& unit) {
  return unit.for_each_passive(unit::passive_kind::kExtraAction,
                               [](data::passive_record_t row) { return row.target() < 1; });
}

}  // namespace enemy_think_local
using namespace enemy_think_local;

int32_t enemy_think(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& enemy,
                    int32_t mode, unit::unit_t& player, int32_t step_kind, bool may_use, bool may_move) {
  ai_t* log = npc_log(enemy);
  if (!log || !enemy.owner) return 0;
  enemy_ai::context_t c{orders, action, enemy, *log, player, *enemy.owner, mode, npc_sight(enemy), {}};
  c.engage = enemy_ai::engages(enemy);

  if (may_use && step_kind >= 1 && unit::can_use_any_skill(enemy) &&
      (mode != 2 || !log->moved_flag2 || may_use_after_move(enemy))) {
    if (!c.engage) {
      c.deferred = true;
    } else if (const int32_t used = enemy_ai::use_now(c)) {
      return used;
    }
  }

  if (!may_move || enemy.ai_flag() != 0 || !unit::can_act(enemy)) return enemy_ai::final_result(c);
  if (step_kind == 1) return 0;

  enemy_ai::perceive(c);
  const int32_t old_sight_memory = log->sight_memory;
  if (c.sees_someone)
    log->sight_memory = 2;
  else if (log->sight_memory > 0)
    --log->sight_memory;

  if (c.sight.blind) {
    if (enemy_ai::blind_step(c)) return -1;
  } else {
    if (enemy_ai::threat_check(c)) return -1;
    enemy_ai::update_chase(c);
    if (enemy_ai::pursue(c)) return enemy_ai::acted(c);
    if (const int32_t result = enemy_ai::wander(c)) return result;
  }
  if (c.room == -1) return enemy_ai::outside_rooms(c);
  return enemy_ai::in_room(c, old_sight_memory);
}

}  // namespace plovik::battle::logic
