// The act orders' player: the orders the battle rules build play on the
// battle screen from here on.
#include <memory>

#include "battle/act/action/build_action.h"
#include "battle/act/motion/motion_table.h"
#include "battle/act/play/act_player.h"
#include "battle/act/play/run_orders.h"
#include "battle/presentation_link.h"
#include "core/driver/driver.h"
#include "data/game_state.h"

namespace {

// The game data's reset drops the motion table beside what an earlier
// subsystem registered (the range table).
void (*free_tables_before_act)() = nullptr;

void free_act_tables() {
  plovik::battle::act::free_motion_table();
  if (free_tables_before_act) free_tables_before_act();
}

}  // namespace

void register_battle_act() {
  namespace act = plovik::battle::act;
  act::set_order_player(std::make_shared<act::act_player_t>());
  // The commands wait in the screen's queues; no single node ends them.
  plovik::battle::presentation_table().run_orders = [](plovik::Interface::interface_t& screen,
                                                       const act::order_list_t& orders) {
    act::run_orders(screen, orders);
    return std::shared_ptr<plovik::driver::node_t>();
  };
  plovik::battle::presentation_table().present_action = [](plovik::Interface::interface_t& screen,
                                                           int32_t motion, plovik::battle::unit::unit_t& unit) {
    return act::present_action(screen, motion, unit);
  };
  // Registering again keeps one link in the chain.
  auto& free_tables = plovik::data::game_state_hooks().free_cached_tables;
  if (free_tables != &free_act_tables) {
    free_tables_before_act = free_tables;
    free_tables = &free_act_tables;
  }
}
