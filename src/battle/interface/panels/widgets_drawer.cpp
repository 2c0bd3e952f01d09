/*
 * Gives panels a movable origin and an eased slide toward a target. A move request records the
 * target as the logical position at once, while the drawn position lives in the running move and
 * catches up with each advance. Retargeting changes only the goal of that move, so a panel turns
 * from where it is drawn. Arrival clears the move and, on request, ends the panel.
 */
#include "battle/interface/panels/widgets_drawer.h"

#include <algorithm>
#include <cmath>

#include "core/containers.h"
#include "core/core.h"

namespace plovik::Interface {

namespace {

// Pixels a second for each square-rooted pixel of the remaining distance.
constexpr double kSlideRate = 50.0;

// Speed falls with the square root of the distance: 100 pixels left and a step of 0.01 s give 10 *
// 0.01 * 50 = 5 pixels. The minimum stops a long step from overshooting, and the sign of d sets
// the direction.
double slide_step(double d, double dt) {
  return std::copysign(std::min(std::fabs(d), std::sqrt(std::fabs(d)) * dt * kSlideRate), d);
}

}  // namespace

widgets_drawer_t::widgets_drawer_t(const std::shared_ptr<widgets_drawer_t>& self, core::core_t* core,
                                   draw::priority_id priority)
    : has_children_t(1.0f, priority),
      enable_pre_shared_from_this(self),
      core(core),
      origin(std::make_shared<D3DXMATRIX>()) {
  D3DXMatrixIdentity(origin.get());
  matrix = origin;
  if (core && core->draws) core->draws->add(std::shared_ptr<draw::node_t>(self));
}

void widgets_drawer_t::set_origin(float x, float y) {
  D3DXMatrixTranslation(origin.get(), x, y, 0.0f);
  // The draw state may have swapped in the shared identity while the
  // origin was (0, 0); that one is never written.
  matrix = origin;
}

movable_widgets_drawer_t::movable_widgets_drawer_t(const std::shared_ptr<movable_widgets_drawer_t>& self,
                                                   core::core_t* core, D3DXVECTOR2 at, bool self_ending)
    : widgets_drawer_t(self, core, panel_priority::kGauge), position(at) {
  set_origin(at.x, at.y);
  if (!core) return;
  if (core->advancers) core->advancers->add(std::shared_ptr<advancer::node_t>(self));
  if (self_ending) core->adopt(std::shared_ptr<suicider::node_t>(self));
}

void movable_widgets_drawer_t::move_to(D3DXVECTOR2 target, bool immediate, bool end_on_arrival) {
  if (immediate) {
    position = target;
    set_origin(target.x, target.y);
    // An arrived move still ends the panel at the next advance.
    if (end_on_arrival)
      move = move_t{target.x, target.y, target.x, target.y, true};
    else
      move.reset();
    return;
  }
  // A request to end on arrival goes on even with no distance to cover, since only a stored move
  // lets advance end the panel.
  if (target.x == position.x && target.y == position.y && !end_on_arrival) return;
  if (move) {
    move->to_x = target.x;
    move->to_y = target.y;
    move->end_on_arrival = end_on_arrival;
  } else {
    // Without a running move the position is also the drawn one, so it serves as the start. It
    // must be read before the assignment below replaces it with the target.
    move = move_t{position.x, position.y, target.x, target.y, end_on_arrival};
  }
  position = target;
}

void movable_widgets_drawer_t::advance(const inputter::state_t& state) {
  if (!state.running || !move) return;
  const double dx = move->to_x - move->x;
  const double dy = move->to_y - move->y;
  // Within one pixel the slide snaps to the target, instead of creeping ever more slowly toward
  // it.
  if (std::sqrt(dx * dx + dy * dy) > 1.0) {
    const double x = move->x + slide_step(dx, state.step);
    const double y = move->y + slide_step(dy, state.step);
    // The matrix is rewritten only when a whole pixel changes: 10.2 to 10.7 leaves it alone. The
    // fraction is still kept in the move, so slow slides add up.
    const bool moved = std::trunc(x) != std::trunc(move->x) || std::trunc(y) != std::trunc(move->y);
    move->x = x;
    move->y = y;
    if (moved) set_origin(static_cast<float>(x), static_cast<float>(y));
    return;
  }
  set_origin(static_cast<float>(move->to_x), static_cast<float>(move->to_y));
  // The flag is copied out because the reset destroys it. Ending comes last, as the object may be
  // gone afterwards.
  const bool end = move->end_on_arrival;
  move.reset();
  if (end && attached()) suicide();
}

}  // namespace plovik::Interface
