// Moves over the floor from cell to cell: the figure slides toward the target
// cell's ground point over a time, the camera leading it while the move
// runs; a run also plays the figure's "RUN" motion. Near its end a move asks
// the core for finer steps, and the time by which it overran its end flows
// into the figure's next move.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/interface/moves/move_command.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::puppet {
struct passive_t;
}

namespace plovik::Interface {

// Holds the token that the figure's watch list follows while the move runs
// (the camera leads a moving figure).
class sustained_move_actor_command_t : public framed_actor_command_t {
 public:
  using framed_actor_command_t::framed_actor_command_t;

  std::shared_ptr<int> watch_token;

 protected:
  // A fresh token, appended to the figure's watch list after its expired
  // tail entries.
  void watch(actor_t& figure);
  void let_go() override;
};

class horizontal_move_t : public sustained_move_actor_command_t {
 public:
  // A negative duration is seconds per cell, turned into the whole move's
  // time at the start from the distance to go.
  horizontal_move_t(implement_t* body, unit_id_t unit, cell_t target, double duration, double exponent);

  void start_on_actor(actor_t& figure) override;

  // The longest carry-over a move takes in at its start.
  static constexpr double kLongestCarry = 1.0 / 30;
  // What a boost asks beyond the time left.
  static constexpr double kBoostMargin = 0.2;

  cell_t target_cell;
  D3DXVECTOR3 start_point{0, 0, 0};
  D3DXVECTOR3 target_point;
  double elapsed = 0;
  double boost_threshold;
  double duration;
  double exponent;

 protected:
  void frame(actor_t& figure, double dt) override;
};

class fly_t : public horizontal_move_t {
 public:
  // `seconds` for the whole move; below 0 or not given: none.
  fly_t(implement_t* body, unit_id_t unit, cell_t target, double seconds);
};

// A horizontal move that requests a motion of the figure while it runs.
class animated_horizontal_move_t : public horizontal_move_t {
 public:
  animated_horizontal_move_t(implement_t* body, unit_id_t unit, cell_t target, double duration,
                             double exponent, int32_t motion_index)
      : horizontal_move_t(body, unit, target, duration, exponent), motion_index(motion_index) {}

  void start_on_actor(actor_t& figure) override;

  // A direct play is taken only for motions shorter than this.
  static constexpr double kLongestDirectPlay = 10.0;
  // How long the motion request outlives the move.
  static constexpr double kRequestAfterglow = 0.1;

  int32_t motion_index;
  std::shared_ptr<puppet::passive_t> motion_request;

 protected:
  void let_go() override;
};

class run_t : public animated_horizontal_move_t {
 public:
  // The "RUN" motion's index in the motion-name table.
  static constexpr int32_t kRunMotion = 8;

  // `seconds` per cell; below 0 or not given: none.
  run_t(implement_t* body, unit_id_t unit, cell_t target, double seconds);
};

}  // namespace plovik::Interface
