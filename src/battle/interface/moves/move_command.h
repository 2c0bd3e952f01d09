// The frame skeleton every figure move shares: a live frame (unless the kind
// counts every frame) looks the unit's figure up again and completes the
// command when it is gone, else hands the frame's game time to the kind's
// step. Also the point arithmetic the moves share, and the unit wait.
#pragma once

#include <cmath>
#include <memory>

#include "battle/interface/commands/command.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::Interface {

class actor_t;

class framed_actor_command_t : public sustained_actor_command_t {
 public:
  using sustained_actor_command_t::sustained_actor_command_t;
  void advance(const inputter::state_t& state) final;
  void on_finish() override;

 protected:
  // Whether frames whose live flag is clear count too.
  virtual bool every_frame() const { return false; }
  // One frame of `dt` seconds of game time on the figure.
  virtual void frame(actor_t& figure, double dt) = 0;
  // Drops what the command holds (tokens, requests, handles) once it has
  // finished, whether or not its figure is still there.
  virtual void let_go() {}
};

// Completes on a frame, live or not, at which the watched object is gone.
class unit_wait_t : public framed_actor_command_t {
 public:
  unit_wait_t(implement_t* body, unit_id_t unit, std::weak_ptr<void> watched)
      : framed_actor_command_t(body, unit), watched(std::move(watched)) {}

  std::weak_ptr<void> watched;

 protected:
  bool every_frame() const override { return true; }
  void frame(actor_t& figure, double dt) override;
};

// `value`, or `fallback` when it is NaN (not given).
inline double given_or(double value, double fallback) { return std::isnan(value) ? fallback : value; }

// A time not given or below 0 is no time.
inline double non_negative(double seconds) { return seconds > 0 ? seconds : 0.0; }

// `point` with each coordinate that is not given (NaN) taken from `from`.
D3DXVECTOR3 filled_from(const D3DXVECTOR3& point, const D3DXVECTOR3& from);

// from + (to - from) x f on each axis; an axis whose two ends are equal
// keeps its value exactly.
D3DXVECTOR3 between(const D3DXVECTOR3& from, const D3DXVECTOR3& to, double f);

// The figure's ground point with its height replaced.
D3DXVECTOR3 at_height(const actor_t& figure, float height);

}  // namespace plovik::Interface
