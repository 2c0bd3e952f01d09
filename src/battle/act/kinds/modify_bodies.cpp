// The figure's change of look: at once, or staged behind a burst of effects
// and a sound when the figure is free to show it; the footer follows.
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/act/support/effect_at.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace modify_bodies {

// The staged change: its effects in order, its sound and its two waits.
constexpr int32_t kStageEffects[] = {40, 41, 42, 43};
constexpr const char* kStageSound = "sc112";
constexpr double kStageLead = 0.5;
constexpr double kStageTail = 0.3;

// The change itself, then the footer: its text when it has one, else the
// gauge; the footer's node.
node_ptr change_look(Interface::interface_t& screen, const node_ptr& after, const modify_actor_t& order) {
  const look_t& look = order.look;
  const node_ptr changed = driver::push(
      after, screen.modify_actor(order.unit, look.actor_kind, look.scale, look.flag != 0, order.marker_kind));
  const footer_record_t& footer = order.footer;
  if (footer.text) return driver::push(changed, screen.footer_text(order.unit, footer.text.to_std_string()));
  return driver::push(
      changed, screen.footer_gauge(order.unit, footer.footer_mode, footer.hp_after, footer.hp_maximum));
}

}  // namespace modify_bodies

node_ptr body(modify_actor_t& order, Interface::interface_t& screen, node_ptr after) {
  using namespace modify_bodies;
  // A figure held hidden would play the staged show unseen: it changes at once.
  if (order.force || (order.stage_always == 0 && screen.is_actor_busy(order.unit))) {
    change_look(screen, after, order);
    return after;
  }
  node_ptr node = after;
  const spot_t spot{static_cast<int32_t>(order.unit), order.area};
  for (const int32_t effect : kStageEffects) node = driver::push(node, effect_at(screen, effect, spot));
  node = driver::push(node, screen.play_se(kStageSound, 1.0f));
  node = driver::push(node, screen.wait_time(kStageLead));
  node = change_look(screen, node, order);
  driver::push(node, screen.wait_time(kStageTail));
  return after;
}

}  // namespace plovik::battle::act
