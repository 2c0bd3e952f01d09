// The act orders' player: the orders the battle rules build play on the
// battle screen from here on.
#include <memory>

#include "battle/act/play/act_player.h"
#include "battle/act/play/run_orders.h"
#include "battle/presentation_link.h"
#include "core/driver/driver.h"

void register_battle_act() {
  namespace act = plovik::battle::act;
  act::set_order_player(std::make_shared<act::act_player_t>());
  // The commands wait in the screen's queues; no single node ends them.
  plovik::battle::presentation_table().run_orders = [](plovik::Interface::interface_t& screen,
                                                       const act::order_list_t& orders) {
    act::run_orders(screen, orders);
    return std::shared_ptr<plovik::driver::node_t>();
  };
}
