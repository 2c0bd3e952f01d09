// The script rows over the game state (party, items, floors, battle runs),
// added to the registration in their fixed order by register_game_functions.
#pragma once

namespace plovik::script_api {

// Party, valets, youkon and youriki (_BTL_ResetStatus ... BTL_AddValetYourikiRank).
void register_party_functions();
// The item selection and the three item lists (DAT_HasSelectItem ... DAT_AddDelivery).
void register_item_functions();

void register_game_functions();

}  // namespace plovik::script_api
