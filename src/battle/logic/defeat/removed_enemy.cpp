// The settlement of an enemy a use takes off the floor without a fall of its
// own: what it is worth when it was defeated more than once, the held unit's
// raise, rare drops, youriki and money for the party's deed, and its items.
#include <cstdint>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/defeat/defeat_reports.h"
#include "battle/logic/defeat/defeat_rules.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "data/battle/btConfig.h"
#include "data/game_state.h"
#include "plib/log.h"

namespace plovik::battle::logic {
namespace {

using namespace defeat_rules;

constexpr int32_t kRemovedExperienceFactor = 23;  // configuration real, default 1.0
constexpr int32_t kHeldUnitRaise = 48;            // configuration integer, default 0
constexpr double kRemovedFlight = 0.25;

}  // namespace

void settle_removed_enemy(act::action_t& use, unit::enemy_unit_t& enemy, int32_t defeat_count,
                          unit::unit_t* killer) {
  battle_t* const battle = enemy.owner;
  if (!battle) {
    LogPrintf("defeat: removed enemy %u has no battle; nothing settled\n", enemy.id());
    return;
  }
  if (is_blocker(enemy.race)) return;
  battle->defeat_flag = 1;
  const defeat_hooks_t hooks = action_hooks(use, true, kRemovedFlight);
  if (defeat_count > 1) {
    const double value = experience_value(*battle, enemy);
    if (value > 0.0) {
      const double shared =
          value * config_double(kRemovedExperienceFactor, 1.0) * battle->difficulty.factor(2);
      if (shared > 0.0) share_experience(shared, *battle, enemy, hooks);
    }
    const int32_t raise = config_int(kHeldUnitRaise, 0);
    if (!no_bonus() && raise > 0) raise_held_unit(raise, hooks);
  }
  if (killer && ally_flags(*killer) != 0) {
    rare_drops(*battle, enemy, is_rare(enemy), true);
    if (!data::active_valets().get().empty()) youriki_rule(*battle, enemy, hooks);
    money_rule(enemy, hooks);
  }
  drop_carried(*battle, enemy, hooks);
}

}  // namespace plovik::battle::logic
