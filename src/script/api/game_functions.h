// The game's script rows (party, items, floors, battle runs), registered in
// their fixed order after the scenario system's.
#pragma once

namespace plovik::script_api {
void register_game_functions();
}  // namespace plovik::script_api
