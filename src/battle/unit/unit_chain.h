// The party chain of the player and the valets: the run of live party
// members standing next to each other around a unit.
#pragma once

#include "battle/unit/object.h"

namespace plovik::battle::unit {

// The player when its HP is at least 1, then the valets of the battle's turn
// order with HP at least 1, cut down to the run of neighbours around `self`.
has_unit_chain_t::chain_t party_chain(const unit_t& self);

}  // namespace plovik::battle::unit
