// Empties the game records a battle of the sample tables writes into (the
// status, the dungeon-run records, the script integers, the results and the
// bag) so that the next battle starts from a new game's state.
#pragma once

#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/script_variables.h"

namespace test_support {

inline void reset_game_records() {
  plovik::data::set_status(nullptr);
  plovik::data::set_dung2(nullptr);
  plovik::data::set_dungeon(nullptr);
  plovik::data::ivalue_section().reset();
  plovik::data::result_section().reset();
  // The party's passive set is built from the bag.
  plovik::data::bag_section().reset();
  plovik::data::invalidate_passives();
}

}  // namespace test_support
