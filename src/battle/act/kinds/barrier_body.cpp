// The order that opens the action's gate once the token is handed out: the
// gate starts on the first queue and the unit's chain goes on after it, while
// a stopper over it gates what the action waits for next.
#include <memory>
#include <utility>

#include "battle/act/context/context.h"
#include "battle/act/kinds/bodies.h"
#include "battle/act/support/makers.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

node_ptr body(on_enemy_t& order, Interface::interface_t& screen, node_ptr after) {
  context_t* context = order.context;
  if (!context || !context->token_handed || !context->barrier) return after;
  node_ptr barrier = context->barrier;
  driver::push(screen.driver_a(), barrier);
  driver::push(after, barrier);
  context->barrier = make_stopper(barrier);
  return barrier;
}

}  // namespace plovik::battle::act
