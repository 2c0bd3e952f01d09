#include "script/api/game_functions.h"

void plovik::script_api::register_game_functions() {
  register_party_functions();
  register_item_functions();
  // The floor, placement and battle-run rows follow here.
}
