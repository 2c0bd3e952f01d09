// Straight slides of a figure, height included: to a cell (with a smoke
// trail and a facing at the end when asked), and out to a point and back to
// a home cell in three timed phases.
#pragma once

#include <cstdint>

#include "battle/interface/moves/move_command.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::Interface {

class move2_t : public framed_actor_command_t {
 public:
  // Seconds between smoke puffs.
  static constexpr double kPuffInterval = 0.025;

  // A time not given or below 0 is none; an end direction outside 0 to 7
  // leaves the facing.
  move2_t(implement_t* body, unit_id_t unit, cell_t target, int32_t end_direction, bool smoke,
          double duration);

  D3DXVECTOR3 start_point;
  D3DXVECTOR3 target_point;
  double elapsed = 0;
  double duration;
  bool smoke;
  double smoke_timer = kPuffInterval;
  int32_t end_direction;

 protected:
  void frame(actor_t& figure, double dt) override;

 private:
  void face_end_direction(actor_t& figure) const;
};

class recipro_t : public framed_actor_command_t {
 public:
  // `turn` in cells (a coordinate not given: the home cell's); times not
  // given or below 0 are none.
  recipro_t(implement_t* body, unit_id_t unit, cell_t home, float_point_t turn, double out_time,
            double hold_time, double back_time);

  D3DXVECTOR3 start_point;
  double out_time;
  D3DXVECTOR3 turn_point;
  double hold_end;
  D3DXVECTOR3 home_point;
  double end_time;
  int32_t phase = 0;
  double elapsed = 0;

 protected:
  void frame(actor_t& figure, double dt) override;
};

}  // namespace plovik::Interface
