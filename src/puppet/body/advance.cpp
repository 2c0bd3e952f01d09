// A figure's frame work: its advance (motions and holder, in sub-steps for
// models) and its draw in each of the 3-D layer's passes.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plib/saturate.h"
#include "puppet/body/implement.h"

namespace plovik::puppet {

namespace {

// Model animation and turning advance in steps no longer than this.
constexpr double kLongestModelStep = 0.02;

}  // namespace

void implement_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  refresh_depth_bias();
  const double dt = state.step;
  count_down_follow(dt);
  int32_t steps = 1;
  if (holder && holder->is_model() && dt > kLongestModelStep && std::isfinite(dt))
    steps = std::max(saturate_int32(std::ceil(dt / kLongestModelStep)), 1);
  const double step = steps == 1 ? dt : dt / steps;
  for (int32_t i = 0; i < steps; ++i) {
    step_motion(step);
    if (holder) holder->advance(step);
  }
}

void implement_t::render(const render::pass_t& pass) {
  if (holder) holder->render(pass, alpha, this);
}

}  // namespace plovik::puppet
