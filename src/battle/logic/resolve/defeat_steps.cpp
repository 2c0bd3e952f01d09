// The defeat step of a resolution: the reason of a fall, the defeat orders,
// the unit taken out and the accounting of the fall.
#include <algorithm>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kRemovedSlot = static_cast<int32_t>(0x80000000u);
constexpr int32_t kSpecialFallRecord = 0x1000002b;

}  // namespace

bool settle_defeat(defeat_context_t& context, act::action_t& act, int32_t& slot, int32_t* reason_out,
                   unit::unit_t* killer, unit::unit_t& victim, bool flag) {
  if (slot == 0) return false;
  int32_t reason = kFallOrdinary;
  if (slot == kRemovedSlot)
    reason = kFallRemoved;
  else if (flag || (killer && (killer->race.flags(72 - 68) & 0x40)))
    reason = kFallSpecial;
  else if (context.use_record_id == kSpecialFallRecord)
    reason = kFallSpecial;
  if (reason_out) *reason_out = reason;
  on_defeat(context, act, killer, victim, reason);
  return true;
}

void on_defeat(defeat_context_t& context, act::action_t& act, unit::unit_t* killer, unit::unit_t& victim,
               int32_t reason) {
  const auto same = [&](const std::shared_ptr<unit::unit_t>& u) { return u.get() == &victim; };
  const bool first = std::none_of(context.defeated.begin(), context.defeated.end(), same);
  if (const std::shared_ptr<unit::object_t> shared = victim.weak_from_this().lock())
    context.defeated.push_back(std::static_pointer_cast<unit::unit_t>(shared));
  if (foe_flags(victim) & 0x02) context.defeated_special = 1;
  if (ally_flags(victim) & 0x02) context.valet_fell = 1;
  if (victim.owner) victim.owner->units.erase(victim.id());
  // A victim settled again (its subject's slot is read once per step) gets
  // its orders and its accounting once. A valet's figure follows its unit on
  // its own; only the player and the enemies are accounted.
  if (!first) return;
  act.push<act::erase_actor_t>(victim.id());
  if (auto* player = dynamic_cast<unit::player_unit_t*>(&victim)) {
    record_player_defeat(killer, *player, reason, nullptr);
  } else if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&victim)) {
    report_enemy_defeat(act, killer, *enemy, reason, context.effective);
  }
}

}  // namespace plovik::battle::logic
