/*
 * Integrates a fall by banking scaled frame time and spending it in whole steps, then places the
 * figure once per frame and reports the height reached to a hook. The drop uses that hook to
 * change how the figure is drawn.
 */
#include "battle/interface/moves/fall.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/interface/actor/actor.h"
#include "plib/saturate.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

fall_t::fall_t(implement_t* body, unit_id_t unit, float floor, double time_scale)
    : framed_actor_command_t(body, unit),
      floor(floor),
      time_scale(std::max(given_or(time_scale, 1.0), kLeastScale)) {}

void fall_t::frame(actor_t& figure, double dt) {
  D3DXVECTOR3 point = figure.ground_position();
  // Step and store both carry the scale, so it changes the speed gained per step, not the number
  // of steps.
  const double step = time_scale * (1.0 / kStepsPerSecond);
  store += dt * time_scale;
  bool falling = true;
  while (store >= step) {
    store -= step;
    speed += gravity * step;
    point.y = saturate_float(point.y - speed);
    if (point.y <= floor) {
      point.y = floor;
      falling = false;
      break;
    }
  }
  figure.set_base_position(point);
  height_hook(figure, point.y);
  if (!falling) end();
}

void drop_t::height_hook(actor_t& figure, float height) {
  // A height of exactly 0 already counts; held makes this happen once.
  if (!(height <= 0) || held || !figure.puppet) return;
  puppet::puppet_t& puppet = *figure.puppet;
  puppet.body->lean = std::nanf("");
  held = puppet.add_bias_factor(0.0f);
}

}  // namespace plovik::Interface
