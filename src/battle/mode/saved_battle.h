// The steps of a battle's restore that follow the reading of its document:
// the screen figures of the restored units and floor objects with their
// grapples, and the cockpit and warnings of a restored floor.
#pragma once

#include "battle/mode/battle_mode.h"

namespace plovik::battle::saved_battle {

// Pushes the figures of every unit (id order) and floor object (index order)
// onto the screen's first queue, each grapple's begin command after its two
// figures, and makes the player's figure the screen's player figure with the
// camera on it.
void restore_figures(system_t::implement_t& battle);

// The cockpit from the restored player (and the loss indicator) when it is
// still pending, then the floor-turn warnings caught up.
void restore_cockpit(system_t::implement_t& battle);

}  // namespace plovik::battle::saved_battle
