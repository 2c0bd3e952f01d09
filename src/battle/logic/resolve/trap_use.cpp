/*
 * Looks up the skill under the trap's race id, builds a use from it and runs that use with the
 * player as both user and target.
 */
#include "battle/logic/resolve/trap_use.h"

#include <memory>

#include "battle/logic/resolve/resolve_use.h"
#include "battle/rules/use.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "data/tables.h"

namespace plovik::battle::logic {

int32_t run_trap_skill(act::order_list_t& out, unit::ltrap_t& trap, unit::unit_t& player, bool hits) {
  const data::skill_record_t skill = data::find_skill_record(trap.race_id());
  if (!skill) return 0;
  use_t use(skill, static_cast<int32_t>(trap.id()), data::skill_record_t(trap.race.data()),
            static_cast<uint8_t>(hits ? 1 : 0));
  // Set on a miss as well; only the constructor's last argument, 1 or 0, carries the hit.
  use.target = std::static_pointer_cast<unit::unit_t>(player.shared_from_this());
  return run_use(out, player, use, nullptr, nullptr, false);
}

}  // namespace plovik::battle::logic
