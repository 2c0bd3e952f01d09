// The game-state interface while a floor runs: the camp menus, the quick
// keys and the rules read and change the game state through it with the
// live battle in view. The player's points and skills come from the player
// unit on the grid, skills and items are handed to the turn as a use of the
// player, and items can be thrown, put down, picked up and swapped with what
// lies under the player. It holds no state of its own: every answer is
// computed from the battle and the game data at the time of the call.
#pragma once

#include <memory>

#include "battle/battle_holder.h"
#include "data/data_io.h"

namespace plovik::battle {

class main_t;

class io_t : public data::io_t {
 public:
  // `main` may be null (the rules' temporary interfaces have one, the
  // camp's always).
  io_t(system_t::implement_t& system, main_t* main) : system(&system), main(main) {}

  system_t::implement_t* system = nullptr;  // not owned
  main_t* main = nullptr;                   // not owned

  // ---- io: the state slots, skill use and previews, the party change ----

  // ---- items: the item and floor-object slots ----
};

}  // namespace plovik::battle
