// The suborders that keep markers, footers, condition icons and auras in
// step with what the action did, at its moments. Where a toppable kind does
// the same, its body is played at the suborder's moment.
#include <algorithm>
#include <memory>

#include "battle/act/kinds/bodies.h"
#include "battle/act/suborders/moment.h"
#include "battle/act/suborders/suborders.h"
#include "battle/battle_screen.h"
#include "core/driver/driver.h"

namespace plovik::battle::act {

namespace marker_suborders {

// The marker hides this long before the reaction.
constexpr double kMarkerLead = 0.1;

}  // namespace marker_suborders

void run(marker_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  marker_t marker(plain(), order.units);
  body(marker, screen, node_at(timeline.b, either(order.flag, times.react, times.late)));
}

void run(marker_blind_so& order, Interface::interface_t& screen, timeline_t& timeline,
         const timing_t& times) {
  marker_blind_t blind(plain(), order.flag != 0);
  body(blind, screen, node_at(timeline.b, times.late));
}

void run(update_marker_t& order, Interface::interface_t& screen, timeline_t& timeline,
         const timing_t& times) {
  upd_marker_t update(plain(), order.mask);
  update.apply = order.apply;
  body(update, screen, node_at(timeline.b, times.react));
}

void run(reset_marker_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  node_ptr node = node_at(timeline.b, times.react);
  // The mask goes in first, so the reset applies it.
  if (order.apply) node = driver::push(node, screen.set_marker_visible(static_cast<uint32_t>(order.mask)));
  driver::push(node, screen.reset_markers(order.units));
}

void run(hide_marker_t& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  const double t = std::max(times.react - marker_suborders::kMarkerLead, 0.0);
  if (!order.object.expired())
    driver::push(node_at(timeline.b, t), screen.hide_marker(order.unit, order.object));
  order.object.reset();
}

void run(update_detect_so& order, Interface::interface_t& screen, timeline_t& timeline,
         const timing_t& times) {
  // Strictly before the reaction: the markers refreshed there see the mask.
  driver::push(node_at(timeline.b, just_before(times.react)),
               screen.set_marker_visible(static_cast<uint32_t>(order.mask)));
}

void run(footer_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  // No text leaves the footer as it is.
  if (!order.text) return;
  footer_t footer(plain(), order.unit, order.text);
  body(footer, screen, node_at(timeline.b, times.end));
}

void run(actor_condition_so& order, Interface::interface_t& screen, timeline_t& timeline,
         const timing_t& times) {
  actor_condition_t conditions(plain(), order.unit, order.conditions, aura_requests_of(order.auras));
  body(conditions, screen, node_at(timeline.b, either(order.flag, times.finish, times.late)));
}

void run(change_aura_so& order, Interface::interface_t& screen, timeline_t& timeline, const timing_t& times) {
  change_aura_t aura(plain(), order.unit, order.aura, order.on != 0);
  body(aura, screen, node_at(timeline.b, times.late));
}

}  // namespace plovik::battle::act
