/*
 * Adds the party, item, floor and battle-run rows to the registration, in that order.
 */
#include "script/api/game_functions.h"

#include "script/api/battle_run_functions.h"
#include "script/api/floor_functions.h"

void plovik::script_api::register_game_functions() {
  register_party_functions();
  register_item_functions();
  register_floor_functions();
  register_battle_run_functions();
}
