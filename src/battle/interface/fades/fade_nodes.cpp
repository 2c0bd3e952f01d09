/*
 * Moves shared opacity factors on by the game time of each live frame and ends each node once its
 * course is done. A node runs after enlist has put it among the core's advancers and given it to
 * the core to own. The steady fades share one advance and differ in their step; the pulse works
 * from its elapsed time.
 */
#include "battle/interface/fades/fade_nodes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/containers.h"
#include "core/core.h"

namespace plovik::Interface {

void enlist(core::core_t* core, const std::shared_ptr<advancer::node_t>& as_advancer,
            const std::shared_ptr<suicider::node_t>& as_owned) {
  if (!core) return;
  core->advancers->add(as_advancer);
  core->adopt(as_owned);
}

void fade_node_t::advance(const inputter::state_t& state) {
  // Checked before the running test, so a node without a factor ends even on a paused frame.
  if (!factor) {
    suicide();
    return;
  }
  if (!state.running) return;
  if (step(*factor, state.step)) suicide();
}

void fade_node_t::on_suicide(bool) { factor.reset(); }

bool fadein_t::step(double& value, double dt) const {
  value += dt * rate;
  if (!(value >= 1.0)) return false;
  value = 1.0;
  return true;
}

bool fadeout_t::step(double& value, double dt) const {
  value -= dt * rate;
  if (!(value <= 0.0)) return false;
  value = 0.0;
  return true;
}

alpha_timer_t::alpha_timer_t(std::shared_ptr<double> factor, double level, double end, double rise,
                             double fall)
    : factor(std::move(factor)),
      level(std::isnan(level) ? 1.0 : level),  // not given: no change
      end(end),
      rise(rise),
      fall(fall),
      fall_start(end - fall) {}

void alpha_timer_t::write(double value) {
  const double low = std::min(1.0, level);
  const double high = std::max(1.0, level);
  // The limits catch a frame that overshoots. With level 0.3, rise 0.2 and 0.25 elapsed, f is 1.25
  // and the value 0.125, which is written as 0.3.
  if (factor) *factor = value < low ? low : (value > high ? high : value);
}

void alpha_timer_t::advance(const inputter::state_t& state) {
  const double dt = state.step;
  if (!state.running || !(dt > 0)) return;
  // Without a rise time the level holds from the first step on.
  if (elapsed < rise || (elapsed == 0 && !(rise > 0))) {
    elapsed += dt;
    const double f = rise > 0 ? elapsed / rise : 1.0;
    write(level == 1.0 ? 1.0 : 1.0 + (level - 1.0) * f);
  } else if (elapsed < fall_start) {
    // Nothing is written while holding, as the last rise step already left the factor at the
    // level.
    elapsed += dt;
  } else if (elapsed < end) {
    elapsed += dt;
    const double f = fall > 0 ? (elapsed - fall_start) / fall : 1.0;
    write(level + (1.0 - level) * f);
  } else {
    factor.reset();
    suicide();
  }
}

}  // namespace plovik::Interface
