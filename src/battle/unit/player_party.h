// What the player unit asks of the battle's valet registry: the valets that
// follow it in the party chain.
#pragma once

#include <memory>
#include <vector>

#include "battle/unit/object.h"

namespace plovik::battle::unit {

// The first live valet of the turn order (alive, with HP of at least 1, when asked).
std::shared_ptr<unit_t> first_party_valet(battle_t& battle, bool alive_only);
// The live valets in turn order with HP of at least 1.
std::vector<std::shared_ptr<unit_t>> alive_party_valets(battle_t& battle);

}  // namespace plovik::battle::unit
