/*
 * Routes orders, toppable bodies and suborders to the free functions that play them, so that
 * callers need only the player interface. A toppable order goes through the chaining rule, which
 * picks its start node and then has its body run; suborders instead receive the timeline and the
 * action's times. The turn end is the one order handled in place, since it only touches the shared
 * move sign.
 */
#include "battle/act/play/act_player.h"

#include <utility>

#include "battle/act/action/build_action.h"
#include "battle/act/context/context.h"
#include "battle/act/kinds/bodies.h"
#include "battle/act/moves/moves.h"
#include "battle/act/play/chaining.h"
#include "battle/act/suborders/suborders.h"

namespace plovik::battle::act {

void act_player_t::run(toppable_t& order, context_t& context) { chain_toppable(order, context); }

void act_player_t::run(turnend_t& order, context_t&) {
  // The sign outlives a single order, so without the flag it carries over into the next turn.
  if (order.reset_sign) move_sign() = 0;
}

void act_player_t::run(move_t& order, context_t& context) { play_move(order, context); }

void act_player_t::run(still_t& order, context_t& context) { play_still(order, context); }

void act_player_t::run(action_t& order, context_t& context) { build_action_act(order, context); }

// The `act::` qualifier is needed: inside the class a plain `body` finds the member and hides the
// free function.
#define PLOVIK_ACT_FORWARD_BODY(K)                                                        \
  node_ptr act_player_t::body(K& order, Interface::interface_t& screen, node_ptr after) { \
    return act::body(order, screen, std::move(after));                                    \
  }
// Expands once per listed kind, so a kind added to the list also needs its own `act::body`.
PLOVIK_ACT_TOPPABLE_KINDS(PLOVIK_ACT_FORWARD_BODY)
#undef PLOVIK_ACT_FORWARD_BODY

void act_player_t::run(timing_suborder_t<0>& order, Interface::interface_t& screen, timeline_t& timeline,
                       const timing_t& times) {
  run_timed(order, screen, timeline, times);
}

#define PLOVIK_ACT_FORWARD_SUBORDER(K)                                                   \
  void act_player_t::run(K& order, Interface::interface_t& screen, timeline_t& timeline, \
                         const timing_t& times) {                                        \
    act::run(order, screen, timeline, times);                                            \
  }
#define PLOVIK_ACT_FORWARD_TIMED(K)                                                   \
  void act_player_t::fire(K<0>& order, Interface::interface_t& screen, node_ptr at) { \
    act::fire(order, screen, std::move(at));                                          \
  }
PLOVIK_ACT_SUBORDER_KINDS(PLOVIK_ACT_FORWARD_SUBORDER)
PLOVIK_ACT_TIMED_KINDS(PLOVIK_ACT_FORWARD_TIMED)
#undef PLOVIK_ACT_FORWARD_SUBORDER
#undef PLOVIK_ACT_FORWARD_TIMED

}  // namespace plovik::battle::act
