// The kinds that move a unit's HP and level gauges and its footer: the
// player's panel, a valet's panel, the footer under the figure and the
// numbers and signs popped over it.
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/act/kinds/delay.h"
#include "battle/act/kinds/level_panels.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace {

// The panels take whole numbers, converted as every amount is (truncated,
// NaN as 0, saturated); neither panel jumps to the new value.
Interface::interface_t::command_t player_panel_hp(Interface::interface_t& screen, double hp, double maximum) {
  return screen.change_pc_hp(Interface::hp_gauge_t{false, to_int32(maximum)}, to_int32(hp));
}

Interface::interface_t::command_t valet_panel_hp(Interface::interface_t& screen, unit_id unit, double hp,
                                                 double maximum) {
  return screen.change_valet_hp(unit, false, to_int32(hp), to_int32(maximum));
}

}  // namespace

node_ptr body(pop_hp_t& order, Interface::interface_t& screen, node_ptr after) {
  const hp_pop_t& hp = order.hp;
  const hp_delta_t record{hp.before, hp.after, hp.maximum, hp.change, hp.saturate, 0};
  driver::push(after_delay(screen, after, order.delay),
               screen.pop_hp(order.area, order.unit, record.shown_change(), order.zero_is_loss != 0));
  return after;
}

node_ptr body(change_hp_t& order, Interface::interface_t& screen, node_ptr after) {
  const hp_delta_t& hp = order.hp;
  const node_ptr point = after_delay(screen, after, order.delay);
  if (order.is_player)
    driver::push(point, player_panel_hp(screen, hp.after, hp.maximum));
  else if (order.is_valet)
    driver::push(point, valet_panel_hp(screen, order.unit, hp.after, hp.maximum));
  driver::push(point, screen.footer_gauge(order.unit, hp.footer_mode, hp.after, hp.maximum));
  if (order.pop) {
    // A change the figure does not show pops nothing.
    if (const int32_t shown = hp.shown_change(); shown != 0)
      driver::push(point, screen.pop_hp(order.area, order.unit, shown, hp.change < 0.0));
  }
  return after;
}

node_ptr level_panels(change_lv_t& order, Interface::interface_t& screen, const node_ptr& after) {
  // The panel's level, then its HP, then the sign: one after another.
  node_ptr last;
  if (order.is_player) {
    last = driver::push(after, screen.change_lv(order.level));
    last = driver::push(last, player_panel_hp(screen, order.hp_after, order.hp_maximum));
  } else if (order.is_valet) {
    last = driver::push(after, screen.rebind_gauge(order.unit, order.level));
    last = driver::push(last, valet_panel_hp(screen, order.unit, order.hp_after, order.hp_maximum));
  }
  if (last && order.pop > 0)
    driver::push(last, screen.pop_levelup(order.area, order.unit, order.with_sound != 0));
  return last;
}

node_ptr body(change_lv_t& order, Interface::interface_t& screen, node_ptr after) {
  level_panels(order, screen, after);
  driver::push(after, screen.footer_gauge(order.unit, order.footer_mode, order.hp_after, order.hp_maximum));
  return after;
}

node_ptr body(footer_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.footer_text(order.unit, order.text.to_std_string()));
  return after;
}

}  // namespace plovik::battle::act
