// Sends each non-player unit to its side's decision.
#include "battle/logic/ai/npc_decide.h"

#include "battle/logic/enemy_ai/enemy_think.h"
#include "battle/logic/turn/turn.h"
#include "battle/logic/valet_ai/valet_think.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/valet_unit.h"

namespace plovik::battle::logic {

// The unit's dynamic type picks the rule set, with the enemy test first. All arguments pass
// through unchanged, and the 0 for other types means no action was decided.
int32_t npc_decide(act::order_list_t& orders, std::shared_ptr<act::action_t>& action, unit::unit_t& unit,
                   int32_t mode, unit::unit_t& player, int32_t step_kind, bool may_use, bool may_move) {
  if (dynamic_cast<unit::enemy_unit_t*>(&unit))
    return enemy_think(orders, action, unit, mode, player, step_kind, may_use, may_move);
  if (dynamic_cast<unit::valet_unit_t*>(&unit))
    return valet_think(orders, action, unit, mode, player, step_kind, may_use, may_move);
  return 0;
}

// Overwrites the hook through the reference it returns, so the latest registration wins.
void register_npc_decide() { npc_decide_hook() = &npc_decide; }

}  // namespace plovik::battle::logic
