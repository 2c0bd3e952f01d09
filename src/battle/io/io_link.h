// The battle's side of the camp link while a floor runs, and the controller's
// quick keys over the battle's game-state interface.
#pragma once

namespace plovik::battle {

// Installs the camp link and the quick-skill hook.
void register_battle_io();

}  // namespace plovik::battle
