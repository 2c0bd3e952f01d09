// The suborders that play sounds, shake the screen and show effects, the
// spotlight, the alert, the loss sign and newly seen floor cells at the
// action's moments.
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/act/suborders/moment.h"
#include "battle/act/suborders/suborders.h"
#include "battle/act/support/effect_at.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

void run(sound_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  // No name plays no sound.
  if (!order.sound) return;
  driver::push(node_at(timeline.b, either(order.flag, times.late, times.react)),
               screen.play_se(order.sound.to_std_string(), order.volume));
}

void run(shake_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  // The shake leads its point by a share of its own length.
  const double t = either(order.flag, times.late, times.react) - order.lead * order.duration;
  driver::push(node_at(timeline.b, t), screen.shake(static_cast<float>(order.strength), order.duration));
}

void run(singly_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  const double t = either(order.flag, times.end, times.react) + order.offset;
  driver::push(node_at(timeline.b, t), effect_at(screen, order.effect, order.from, order.to));
}

void run(scope_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  scope_t scope(plain(), order.key, order.object, order.flag != 0);
  body(scope, screen, node_at(timeline.b, times.late));
}

void run(show_alert_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  show_alert_t alert(plain(), order.on != 0);
  body(alert, screen, node_at(timeline.b, times.react));
}

void run(show_loss_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  show_loss_t loss(plain(), order.on != 0);
  body(loss, screen, node_at(timeline.b, times.react));
}

void run(touch_ladar_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  // Just before the recovery, so the radar shows the cells by the time the
  // user is free again.
  driver::push(node_at(timeline.b, just_before(times.recover)), screen.touch_radar(order.cells));
}

}  // namespace plovik::battle::act
