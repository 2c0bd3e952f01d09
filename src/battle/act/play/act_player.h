// The act orders' player: the chaining rule of every toppable order, the turn
// end and the unit moves. The toppable kinds' bodies and the action order are
// forwarded to their own files.
#pragma once

#include "battle/logic/orders/order_player.h"

namespace plovik::battle::act {

class act_player_t : public order_player_t {
 public:
  using order_player_t::run;

  void run(toppable_t& order, context_t& context) override;
  // Resets move_sign() when the turn end counted a floor turn.
  void run(turnend_t& order, context_t& context) override;
  void run(move_t& order, context_t& context) override;
  void run(still_t& order, context_t& context) override;
  // The action's play (action/build_action.h).
  void run(action_t& order, context_t& context) override;

  // Each toppable kind's body (kinds/bodies.h).
#define PLOVIK_ACT_FORWARD_BODY(K) \
  node_ptr body(K& order, Interface::interface_t& screen, node_ptr after) override;
  PLOVIK_ACT_TOPPABLE_KINDS(PLOVIK_ACT_FORWARD_BODY)
#undef PLOVIK_ACT_FORWARD_BODY

  // The action's suborders at their moments (suborders/suborders.h).
  void run(timing_suborder_t<0>& order, Interface::interface_t& screen, timeline_t& timeline,
           const timing_t& times) override;
#define PLOVIK_ACT_FORWARD_SUBORDER(K) \
  void run(K& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) override;
#define PLOVIK_ACT_FORWARD_TIMED(K) \
  void fire(K<0>& order, Interface::interface_t& screen, node_ptr at) override;
  PLOVIK_ACT_SUBORDER_KINDS(PLOVIK_ACT_FORWARD_SUBORDER)
  PLOVIK_ACT_TIMED_KINDS(PLOVIK_ACT_FORWARD_TIMED)
#undef PLOVIK_ACT_FORWARD_SUBORDER
#undef PLOVIK_ACT_FORWARD_TIMED
};

}  // namespace plovik::battle::act
