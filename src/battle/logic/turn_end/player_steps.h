// Pieces of the player's pass open to tests: the TP reactions and the
// announcement of the skills a DP rise unlocks.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::logic {

// The reaction a TP drop makes the player speak: 34 when it empties, 33
// when it falls to 20 or 10; 0 for none.
int32_t tp_drop_reaction(int32_t before, int32_t after);

// The ids of the devil skills the player cannot use with its DP now.
std::vector<int32_t> dp_locked_skills(unit::unit_t& player);
// Folds pairs of unlocked skills into the skill they make together, when
// every unlocked id belongs to the pair.
void merge_unlocked(std::vector<int32_t>& ids);
// Announces the skills of `locked` that the player's DP now reaches.
void announce_dp_skills(unit::unit_t& player, act::order_list_t& orders, unit::unit_t* last,
                        const std::vector<int32_t>& locked);

}  // namespace plovik::battle::logic
