// Falls: the figure drops under gravity in fixed steps of 1/120 s of game
// time scaled by a time scale, whatever the frame rate, until it reaches a
// floor height: the ground (subside) or the bottom of a hole (drop).
#pragma once

#include <memory>

#include "battle/interface/moves/move_command.h"

namespace plovik::Interface {

class fall_t : public framed_actor_command_t {
 public:
  static constexpr double kGravity = 9.80665;
  // The smallest time scale: a fall always moves.
  static constexpr double kLeastScale = 2.220446049250313e-16;
  static constexpr double kStepsPerSecond = 120.0;

  // A time scale not given is 1.
  fall_t(implement_t* body, unit_id_t unit, float floor, double time_scale);

  virtual void height_hook(actor_t& /*figure*/, float /*height*/) {}

  float floor;
  double gravity = kGravity;
  double speed = 0;  // world units per step
  double store = 0;  // scaled time not yet stepped
  double time_scale;

 protected:
  void frame(actor_t& figure, double dt) override;
};

// Down to the ground.
class subside_t : public fall_t {
 public:
  subside_t(implement_t* body, unit_id_t unit, double time_scale) : fall_t(body, unit, 0.0f, time_scale) {}
};

// Through the ground into a hole: once below the ground the figure is no
// longer drawn in front of what stands nearer the camera.
class drop_t : public fall_t {
 public:
  static constexpr float kHoleFloor = -52.5f;

  drop_t(implement_t* body, unit_id_t unit, double time_scale) : fall_t(body, unit, kHoleFloor, time_scale) {}

  void height_hook(actor_t& figure, float height) override;

  // The zero depth-bias factor on the figure, from the first frame below
  // the ground to the end of the fall.
  std::shared_ptr<void> held;

 protected:
  void let_go() override { held.reset(); }
};

}  // namespace plovik::Interface
