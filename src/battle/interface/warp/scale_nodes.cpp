/*
 * Runs the two size ramps of a warp jump, one on the copy left behind and one on the figure
 * itself. Each node adds up the steps while the game runs and ends itself once its duration is
 * reached. The copy's scales are written directly, while the figure's growth goes through a shared
 * factor followed by a scale update.
 */
#include "battle/interface/warp/scale_nodes.h"

#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace {

// The ramp's value after `elapsed` of `duration` seconds.
float warp_scale_ramp(float from, float to, double elapsed, double duration) {
  if (from == to) return from;
  // From 1 to 0 over 0.2 seconds, 0.05 elapsed gives p = 0.25 and a value of 0.75. A zero duration
  // yields the end value instead of dividing by zero.
  const double p = duration == 0 ? 1.0 : elapsed / duration;
  return static_cast<float>(from + (static_cast<double>(to) - from) * p);
}

}  // namespace

warp_t::executor_t::scale_down_t::scale_down_t(std::shared_ptr<puppet::puppet_t> copy, float from,
                                               double duration)
    : puppet(std::move(copy)),
      duration(duration),
      from(from),
      initial_x(puppet->body->scale_x),
      initial_y(puppet->body->scale_y) {
  // The copy stands at the figure's size from its first drawing on.
  write(from);
}

void warp_t::executor_t::scale_down_t::write(float value) {
  puppet->body->scale_x = value * initial_x;
  puppet->body->scale_y = value * initial_y;
}

void warp_t::executor_t::scale_down_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  elapsed += state.step;
  if (elapsed < duration) {
    write(warp_scale_ramp(from, to, elapsed, duration));
    return;
  }
  suicide();
}

warp_t::executor_t::scale_up_t::scale_up_t(actor_t& figure, double duration)
    : actor(figure.weak_from_this()),
      duration(duration),
      value(from),
      factor(figure.add_scale_factor(from)) {}

warp_t::executor_t::scale_up_t::~scale_up_t() { release(); }

void warp_t::executor_t::scale_up_t::write(float next) {
  if (next == value) return;
  // jump() reads this to size its copy when it interrupts a growth.
  value = next;
  if (!factor) return;
  *factor = next;
  if (const std::shared_ptr<actor_t> figure = actor.lock()) figure->update_scale();
}

void warp_t::executor_t::scale_up_t::release() {
  if (!factor) return;
  // Both on_suicide and the destructor come here; the emptied factor makes a second call return
  // early.
  factor.reset();
  if (const std::shared_ptr<actor_t> figure = actor.lock()) figure->update_scale();
}

void warp_t::executor_t::scale_up_t::on_suicide(bool) { release(); }

void warp_t::executor_t::scale_up_t::advance(const inputter::state_t& state) {
  // Tested before the running state, so the node ends even during a pause.
  if (actor.expired()) {
    suicide();
    return;
  }
  if (!state.running) return;
  elapsed += state.step;
  if (elapsed < duration) {
    write(warp_scale_ramp(from, to, elapsed, duration));
    return;
  }
  write(to);
  suicide();
}

}  // namespace plovik::Interface
