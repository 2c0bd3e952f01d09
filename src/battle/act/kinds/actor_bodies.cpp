// The kinds that change one figure in a single step: hug end, removal, flash,
// conditions, auras, a placed effect and the mirror's turn.
#include <utility>

#include "battle/act/context/context.h"
#include "battle/act/kinds/bodies.h"
#include "battle/act/kinds/delay.h"
#include "battle/act/support/effect_at.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace actor_bodies {

constexpr int32_t kFlashEffect = 25;  // the single effect of a flashed figure
constexpr int32_t kMirrorEffect = 46;
constexpr const char* kMirrorSound = "ef906";
constexpr double kMirrorWait = 0.5;

}  // namespace actor_bodies

node_ptr body(end_hug_t& order, Interface::interface_t& screen, node_ptr after) {
  node_ptr node = driver::push(after, screen.place_actor(order.unit, {order.cell_x, order.cell_z}));
  node = driver::push(node, screen.turn_actor(order.unit, order.direction, false, false));
  return driver::push(node, screen.end_hug(order.unit));
}

node_ptr body(del_unit_actor_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.erase_actor(order.unit));
  return after;
}

node_ptr body(flash_unit_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.effect_on_actor(actor_bodies::kFlashEffect, order.unit));
  return after;
}

node_ptr body(actor_condition_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.set_conditions(order.unit, order.conditions, order.auras));
  return after;
}

node_ptr body(change_aura_t& order, Interface::interface_t& screen, node_ptr after) {
  driver::push(after, screen.change_aura(order.unit, {order.aura.kind, order.aura.strength}, order.on != 0));
  return after;
}

node_ptr body(singly_od& order, Interface::interface_t& screen, node_ptr after) {
  const node_ptr start = after_delay(screen, after, order.delay);
  driver::push(start, effect_at(screen, order.effect, order.from, order.to));
  return after;
}

node_ptr body(mirror_t& order, Interface::interface_t& screen, node_ptr after) {
  // The figure turns into another's likeness: whatever the playing waited on
  // so far no longer tells when the unit is free, so the next wait starts
  // over, on the first queue, from this unit.
  if (context_t* context = order.context) {
    context->wait_mode = 0;
    context->wait_key = 0;
    context->wait_node.reset();
    context->queue1_next = order.unit;
    context->waited_units.clear();
  }
  driver::push(after, screen.play_se(actor_bodies::kMirrorSound, 1.0f));
  driver::push(after, effect_at(screen, actor_bodies::kMirrorEffect,
                                spot_t{static_cast<int32_t>(order.unit), order.area}));
  return driver::push(after, screen.wait_time(actor_bodies::kMirrorWait));
}

}  // namespace plovik::battle::act
