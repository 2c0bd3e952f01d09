// The per-turn follow step of the units that follow the player, and the
// program-wide list of followers that the per-frame follower test and the
// order building walk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::unit {

// Weak references to the units registered as followers; expired entries are
// passed over by the walk and dropped by prune_followers.
std::vector<std::weak_ptr<unit_t>>& followers();
void prune_followers();
// Calls `fn` for every live follower (held for the call); a follower that
// ends during the walk is not visited afterwards.
void for_each_follower(const std::function<void(unit_t&)>& fn);

// The follow step: a unit whose follow flag is set is registered as a
// follower once; then the rules' follow check runs and its answer 1 calls
// on_follow_found, 2 on_follow_lost with the player. The unit is held for the
// whole step, so a handler that removes it from the battle ends nothing early.
void update_follow(npc_unit_t& unit, int32_t mode, act::order_list_t& out, player_unit_t* player);

// Calls `fn` for each unit of the battle's unit map in id order, holding the
// unit for the call; units removed earlier in the walk are not visited.
void for_each_unit(system_t::implement_t& battle, const std::function<void(unit_t&)>& fn);

}  // namespace plovik::battle::unit
