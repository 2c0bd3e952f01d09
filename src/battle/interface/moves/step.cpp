/*
 * Runs a step out and back on two clocks: the hold time counts down from the first frame and
 * decides when the return begins, while separate elapsed times drive each way. The first frame
 * fixes the start point, fills unset coordinates and starts the warp's executor if there is one.
 * Hop heights come from parabolas solved once in the constructor and added to the straight-line
 * height.
 */
#include "battle/interface/moves/step.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/moves/arc.h"
#include "battle/interface/warp/executor.h"
#include "plib/saturate.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/directions.h"

namespace plovik::Interface {

namespace {

double step_time(double seconds, double not_given) {
  // A time of 0 or less also becomes the least time, which keeps the divisions in frame defined.
  return std::isnan(seconds) ? not_given : std::max(seconds, step_t::kLeastTime);
}

// NaN fails the comparison too and gives no hop.
float step_hop(float hop) { return hop > 0 ? hop : 0.0f; }

step_t::hop_curve_t hop_curve(float hop) {
  const arc_t arc = make_arc(hop);
  return {saturate_float(arc.a), saturate_float(arc.b), saturate_float(arc.c), saturate_float(arc.origin)};
}

D3DXVECTOR3 step_point_of(cell_t cell, int32_t direction, float distance) {
  const stratum::float_point_t from = stratum::to_float_point(cell);
  const stratum::float_point_t way = stratum::dir_vector(direction);
  const float cells = std::isnan(distance) ? 0.0f : distance;
  return stratum::world_of_float_point({from.x + way.x * cells, from.y + way.y * cells}, 0.0f);
}

}  // namespace

// The hops and curves read members through this-> to get the cleaned values, which relies on
// out_hop being declared before back_hop and both before the curves.
step_t::step_t(implement_t* body, unit_id_t unit, cell_t cell, int32_t direction, float distance,
               float out_hop, float back_hop, double out_time, double hold_time, double back_time,
               std::shared_ptr<warp_t> warp)
    : framed_actor_command_t(body, unit),
      cell(cell),
      direction(direction),
      start_point(std::nanf(""), std::nanf(""), std::nanf("")),
      step_point(step_point_of(cell, direction, distance)),
      home_point(stratum::world_of_point(cell, 0.0f)),
      out_time(step_time(out_time, kLeastTime)),
      back_time(step_time(back_time, kDefaultBackTime)),
      hold_time(step_time(hold_time, kLeastTime)),
      out_hop(step_hop(out_hop)),
      back_hop(std::isnan(back_hop) ? kBackHopShare * this->out_hop : step_hop(back_hop)),
      out_curve(hop_curve(this->out_hop)),
      back_curve(hop_curve(this->back_hop)),
      warp(std::move(warp)) {}

void step_t::frame(actor_t& figure, double dt) {
  if (std::isnan(start_point.x)) {
    if (warp) executor = executor_for(*warp, figure);
    start_point = figure.ground_position();
    // Unset cells leave the figure where it stands on that axis.
    step_point = filled_from(step_point, start_point);
    home_point = filled_from(home_point, start_point);
    // The step point sits at half the starting height: a figure starting at 10 passes through 5 on
    // its way to the ground.
    step_point.y = start_point.y / 2;
  }
  // The hold includes the way out: with 0.2 s out and 0.5 s hold, the figure stays about 0.3 s at
  // the step point. If the hold runs out first, the return still begins from the step point.
  hold_time -= dt;
  if (hold_time > 0) {
    if (out_elapsed >= out_time) return;
    out_elapsed += dt;
    if (out_elapsed >= out_time) {
      figure.set_base_position(step_point);
      return;
    }
    // The square root makes a fast start: after a quarter of the time the figure is half-way, and
    // there the out hop peaks.
    const float p = std::sqrt(static_cast<float>(out_elapsed / out_time));
    D3DXVECTOR3 point = between(start_point, step_point, p);
    point.y = saturate_float(point.y + out_curve.at(p));
    figure.set_base_position(point);
    return;
  }
  back_elapsed += dt;
  if (back_elapsed < back_time) {
    const double u = back_elapsed / back_time;
    const float p = std::sqrt(static_cast<float>(u));
    D3DXVECTOR3 point = between(step_point, home_point, p);
    // The hop back follows the time, not the eased way.
    point.y = saturate_float(point.y + back_curve.at(static_cast<float>(u)));
    figure.set_base_position(point);
    return;
  }
  // Sets the cell's point exactly, since the last eased frame stops short of it.
  figure.set_base_position(home_point);
  executor.reset();
  end();
}

}  // namespace plovik::Interface
