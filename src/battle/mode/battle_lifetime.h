// Making and ending the battle: the battle mode object inside the process
// body "Battle", held by battle_holder for the script functions.
#pragma once

#include "battle/battle_holder.h"

namespace plovik::battle {

// The holder of a running battle: ending it also ends the process body, so
// the battle mode object goes with the holder's last reference.
class mode_process_t final : public battle_process_t {
 public:
  using battle_process_t::battle_process_t;
  ~mode_process_t() override;
};

// "_BTL_Initialize": the battle in place goes first (its destructor parks its
// resources); check_mp raises the player's MP by one below its cap. False
// when the body could not be made or the construction threw.
bool initialize_battle(bool cancel_to_leave, bool check_mp);
// The battle's process body to the top of the stack, started once.
void raise_battle_process();
// "BTL_Initialized": the floor's first view, the previous floor's parked
// resources go, the script data are saved and no command is pending.
void battle_initialized();
// The script data saved after a floor's set-up or a player switch, while a
// game is in progress or a battle exists.
void save_after_setup();
// The running battle mode object, or null (none, or a battle of another kind).
system_t::implement_t* current_mode();

}  // namespace plovik::battle
