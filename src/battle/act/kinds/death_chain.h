// The steps of a defeated figure's death chain, shared by the death kinds and
// the action's death suborder.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/orders/order_tree.h"
#include "data/game_id.h"

namespace plovik::battle::act::death_bodies {

using token_t = std::shared_ptr<int32_t>;

// What the race's unit record asks of the death chain; a race without a
// record asks for nothing.
struct death_wait_t {
  bool wait_for_motion = false;
  bool short_wait = false;
};
death_wait_t death_wait_of(gameid::RACE_ID race);

// The wait for the figure's death motion after `after` when the record asks
// for it; the node the chain continues after.
node_ptr wait_for_motion(Interface::interface_t& screen, node_ptr after, unit_id unit,
                         const death_wait_t& wait);

// The death motion, held while the token lives and the token kept with the
// figure, after `after`.
void play_death_motion(Interface::interface_t& screen, const node_ptr& after, unit_id unit,
                       const token_t& token);

// The figure fades out (at once: goes), then the chain's own token goes.
void remove_figure(Interface::interface_t& screen, const node_ptr& after, unit_id unit, bool at_once,
                   token_t token);

// A defeated unit's whole fall: unless removed at once, the death motion and,
// unless `no_event`, the scenario's "kill" (event kind below 1, with the
// result) or "seize" event and the wait for it to be told; then the wait
// for the motion and the fade-out, after which the token goes.
struct fall_t {
  unit_id unit = 0;
  gameid::RACE_ID race{};
  bool no_event = false;
  int32_t result = 0;
  bool at_once = false;
  int32_t event_kind = 0;
  death_wait_t wait;
  token_t token;
};
void play_fall(Interface::interface_t& screen, const node_ptr& after, const fall_t& fall);

}  // namespace plovik::battle::act::death_bodies
