// A step out and back: the figure moves toward a point some cells away in a
// direction (hopping when asked), stays there until its hold time has run
// out and comes back to its cell. With a warp it asks the warp to run its
// jump while the step lasts.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/interface/moves/move_command.h"
#include "battle/warp.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::Interface {

class step_t : public framed_actor_command_t {
 public:
  // What a time not given or too small becomes: the smallest positive normal
  // double, so that every division by it is defined.
  static constexpr double kLeastTime = 2.2250738585072014e-308;
  static constexpr double kDefaultBackTime = 0.1;
  // A back hop not given is this share of the out hop.
  static constexpr float kBackHopShare = 0.75f;

  // A hop of 0 along a timed curve of p in [0, 1].
  struct hop_curve_t {
    float a = 0, b = 0, c = 0, origin = 0;
    float at(float p) const { return a * (origin + p) * (origin + p) + b * (origin + p) + c; }
  };

  // The step point lies `distance` cells from the cell in `direction`
  // (none for a direction outside 0 to 7 or a distance not given). Times not
  // given: out and hold the least time, back 0.1 s; hops not given or below
  // 0: none out, 0.75 of the out hop back.
  step_t(implement_t* body, unit_id_t unit, cell_t cell, int32_t direction, float distance, float out_hop,
         float back_hop, double out_time, double hold_time, double back_time, std::shared_ptr<warp_t> warp);

  cell_t cell;
  int32_t direction;
  D3DXVECTOR3 start_point;
  D3DXVECTOR3 step_point;
  D3DXVECTOR3 home_point;
  double out_elapsed = 0;
  double out_time;
  double back_elapsed = 0;
  double back_time;
  double hold_time;
  float out_hop;
  float back_hop;
  hop_curve_t out_curve;
  hop_curve_t back_curve;
  std::shared_ptr<warp_t> warp;
  std::shared_ptr<warp_t::executor_t> executor;

 protected:
  void frame(actor_t& figure, double dt) override;
  void let_go() override { executor.reset(); }
};

}  // namespace plovik::Interface
