/*
 * Drives a move from the input state: checks that the command is live, resolves its figure, then
 * passes the step time to the derived class. The helpers below treat NaN coordinates as unset and
 * interpolate points for those classes.
 */
#include "battle/interface/moves/move_command.h"

#include <memory>

#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "plib/saturate.h"

namespace plovik::Interface {

void framed_actor_command_t::advance(const inputter::state_t& state) {
  if (is_finished() || !is_started()) return;
  if (!state.running && !every_frame()) return;
  std::shared_ptr<actor_t> figure = actor.lock();
  // The weak reference expires when a figure is destroyed, so the unit id is the fallback and the
  // result is kept for later frames.
  if (!figure && body) {
    // The unit's figure was made again since the start.
    figure = body->find_actor(unit);
    actor = figure;
  }
  if (!figure) {
    end();
    return;
  }
  frame(*figure, state.step);
}

void framed_actor_command_t::on_finish() {
  // The base class finishes first; only then are held resources dropped.
  sustained_actor_command_t::on_finish();
  let_go();
}

void unit_wait_t::frame(actor_t&, double) {
  if (watched.expired()) end();
}

D3DXVECTOR3 filled_from(const D3DXVECTOR3& point, const D3DXVECTOR3& from) {
  return {std::isnan(point.x) ? from.x : point.x, std::isnan(point.y) ? from.y : point.y,
          std::isnan(point.z) ? from.z : point.z};
}

D3DXVECTOR3 between(const D3DXVECTOR3& from, const D3DXVECTOR3& to, double f) {
  const auto axis = [f](float a, float b) {
    // Does not clamp f: from 2 to 6, f = 0.25 gives 3 and f = 1.5 gives 8.
    return a == b ? a : saturate_float(a + static_cast<double>(b - a) * f);
  };
  return {axis(from.x, to.x), axis(from.y, to.y), axis(from.z, to.z)};
}

D3DXVECTOR3 at_height(const actor_t& figure, float height) {
  D3DXVECTOR3 point = figure.ground_position();
  point.y = height;
  return point;
}

}  // namespace plovik::Interface
