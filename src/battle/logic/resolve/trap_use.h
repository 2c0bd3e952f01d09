// The skill a trap sets off when the player steps on it.
#pragma once

#include <cstdint>

#include "battle/rules_link.h"

namespace plovik::battle::unit {
class ltrap_t;
class unit_t;
}  // namespace plovik::battle::unit

namespace plovik::battle::logic {

// Resolves the skill whose id is the trap's into `out`, aimed at the player
// and caused by the trap (its record and id); a trap that does not hit aims
// at nobody. The rules' users are units, so the player stands in as the
// user. 0 when the trap has no skill; otherwise the player's use result
// (negative when the player was moved).
int32_t run_trap_skill(act::order_list_t& out, unit::ltrap_t& trap, unit::unit_t& player, bool hits);

}  // namespace plovik::battle::logic
