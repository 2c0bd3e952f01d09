#include "battle/act/play/act_player.h"

#include "battle/act/context/context.h"
#include "battle/act/moves/moves.h"
#include "battle/act/play/chaining.h"

namespace plovik::battle::act {

void act_player_t::run(toppable_t& order, context_t& context) { chain_toppable(order, context); }

void act_player_t::run(turnend_t& order, context_t&) {
  if (order.reset_sign) move_sign() = 0;
}

void act_player_t::run(move_t& order, context_t& context) { play_move(order, context); }

void act_player_t::run(still_t& order, context_t& context) { play_still(order, context); }

}  // namespace plovik::battle::act
