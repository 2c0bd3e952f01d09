// The events the floor's controller runs each time the player may act again:
// the youkon and kotodama gained on the floor and the follow-up valet.
#pragma once

namespace plovik::battle {

// Fills the controller's three event seams; where the rules table has no
// entry of its own yet, the follow-up valet enters beside the player as a
// party valet does.
void register_act_again_events();

}  // namespace plovik::battle
