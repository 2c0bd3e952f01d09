// The abstract base of the computer-controlled units (valets and enemies):
// the follow fields, its own-entry test, its skill list and extra-action rule.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/unit.h"

namespace plovik::battle::unit {

class npc_unit_t : public unit_t {
 public:
  // `follows`: the unit has passive kind 91 when made; it then waits to be
  // registered as a follower (follow state -1).
  npc_unit_t(const unit_init_t& init, bool follows);
  ~npc_unit_t() override;

  // Whether the own set holds an entry of the passive id.
  bool has_own_entry(int32_t id);
  // The cached skill list (master skills at the display level, the attack
  // skill in place of the first plain attack under kind 94, the removers' pass).
  const skill_list_t& skill_list();
  // 0 without kind 28, or when some kind-27 entry has a first parameter of 0
  // or less; else -1 when some kind-28 entry has one, 1 when all are positive.
  int32_t extra_action_state();

  // Set while the unit has just been placed on the floor; the rules' first
  // follow check clears it.
  uint8_t just_placed = 1;
  // -1: follows the player and not yet registered as a follower; 1 otherwise.
  int32_t follow_state = 1;
  bool follows = false;
  // Made by the follow handlers on demand and kept with the unit.
  std::shared_ptr<void> rules_ref;
};

}  // namespace plovik::battle::unit
