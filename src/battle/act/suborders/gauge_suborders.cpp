// The suborders that move the cockpit's panels and the footers under the
// figures: HP, DP, levels, the valet panels and what a use cost its user.
// Where a toppable kind already shows the same thing, its body is played at
// the suborder's moment.
#include <cmath>
#include <memory>
#include <utility>

#include "battle/act/kinds/bodies.h"
#include "battle/act/kinds/level_panels.h"
#include "battle/act/suborders/moment.h"
#include "battle/act/suborders/suborders.h"
#include "battle/battle_screen.h"
#include "battle/valet_cockpit.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace gauge_suborders {

// The user's spoken lines come this long after the motion's end.
constexpr double kLinesAfterFinish = 0.25;

// The unit as the gauge kinds take it, from the ally flags a suborder kept.
unit_snapshot_t snapshot(unit_id unit, const area4_t& area, uint8_t flags) {
  return {unit, area, flags, static_cast<uint8_t>(flags & 1), static_cast<uint8_t>((flags >> 1) & 1)};
}

}  // namespace gauge_suborders

void run(show_hp_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  // The HP kind without its pop: the player's or the valet's panel, and the
  // footer gauge.
  const hp_delta_t hp{0.0, order.hp_after, order.hp_maximum, 0.0, 0, order.footer_mode};
  change_hp_t shown(plain(), gauge_suborders::snapshot(order.unit, {}, order.flags), hp, false);
  body(shown, screen, node_at(timeline.b, order.at_base ? 0.0 : times.end));
}

void run(show_dp_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  driver::push(node_at(timeline.b, times.end), screen.change_dp(order.value));
}

void run(show_levelup_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  change_lv_t shown(plain(), gauge_suborders::snapshot(order.unit, order.area, order.flags), order.level,
                    order.hp_after, order.hp_maximum, order.pop, order.footer_mode, order.with_sound != 0);
  const node_ptr at = node_at(timeline.b, times.end);
  // The footer follows the panel's HP, so both show the new figures together.
  const node_ptr last = level_panels(shown, screen, at);
  driver::push(last ? last : at,
               screen.footer_gauge(order.unit, order.footer_mode, order.hp_after, order.hp_maximum));
}

void run(show_valet_turn_t& order, Interface::interface_t& screen, timeline_t& timeline,
         const timing_t& times) {
  change_valet_turn_t shown(plain(), order.valet, order.current, order.maximum);
  shown.linked = order.linked;
  body(shown, screen, node_at(timeline.b, times.end));
}

void run(show_consumed_t& order, Interface::interface_t& screen, timeline_t& timeline,
         const timing_t& times) {
  // NaN and 0x80000000 mark what the use left unchanged; with nothing
  // changed, not even the strike's node is made.
  const bool hp = !std::isnan(order.hp);
  const bool mp = order.mp != kUnsetValue;
  const bool tp = order.tp != kUnsetValue;
  const bool dp = order.dp != kUnsetValue;
  if (hp || mp || tp || dp) {
    const node_ptr at = node_at(timeline.b, times.strike);
    if (hp)
      driver::push(at, screen.change_pc_hp(Interface::hp_gauge_t{false, to_int32(order.hp_maximum)},
                                           to_int32(order.hp)));
    if (mp) driver::push(at, screen.change_mp(order.mp, order.mp_maximum));
    if (tp) driver::push(at, screen.change_tp(order.unit, order.tp, order.tp_maximum));
    if (dp) driver::push(at, screen.change_dp(order.dp));
  }
  if (order.lines) {
    speak_t lines(plain(), *order.lines);
    body(lines, screen, node_at(timeline.b, times.finish + gauge_suborders::kLinesAfterFinish));
  }
}

void run(update_valet_so& order, Interface::interface_t& screen, timeline_t& timeline,
         const timing_t& times) {
  // The panels are re-arranged at once whatever the flag: the screen takes
  // no flag for it. The screen outlives the commands it queues.
  const node_ptr arranged =
      driver::push(node_at(timeline.b, times.end), screen.callback([&screen] { screen.update_valet(); }));
  if (order.valet == 0) return;
  const bool own_turn = order.immediate || order.alternative == kUnsetValue;
  driver::push(arranged,
               screen.change_valet_turn(static_cast<unit_id>(order.valet),
                                        own_turn ? order.current : order.alternative, order.maximum));
}

void run(add_valet_cockpit_t& order, Interface::interface_t& screen, timeline_t& timeline,
         const timing_t& times) {
  auto record = std::make_shared<Interface::valet_cockpit_t>();
  record->valet_id = order.valet;
  record->level = order.level;
  record->level_a = order.current;
  record->level_b = order.maximum;
  record->now = false;
  record->hp = to_int32(order.hp);
  record->max_hp = to_int32(order.hp_maximum);
  driver::push(node_at(timeline.b, times.late),
               screen.callback([&screen, record] { screen.add_valet_cockpit(record); }));
}

}  // namespace plovik::battle::act
