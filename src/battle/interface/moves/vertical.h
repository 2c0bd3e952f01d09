// Moves in height: a straight rise between two heights (the launch up to
// 60), a tossed arc, and the scale that follows a figure's height while
// another command carries it up and down.
#pragma once

#include <memory>

#include "battle/interface/moves/arc.h"
#include "battle/interface/moves/move_command.h"

namespace plovik::Interface {

class vertical_move_t : public framed_actor_command_t {
 public:
  vertical_move_t(implement_t* body, unit_id_t unit, double duration, double exponent, float from, float to)
      : framed_actor_command_t(body, unit), duration(duration), exponent(exponent), from(from), to(to) {}

  // Called each time the figure was placed at a new height.
  virtual void height_hook(actor_t& /*figure*/, float /*height*/) {}

  double elapsed = 0;
  double duration;
  double exponent;
  float from;
  float to;

 protected:
  void frame(actor_t& figure, double dt) override;
};

// From the ground straight up to height 60 in 0.1 s scaled by √(60 / 25),
// the time a fall from there takes; a later fall brings the figure down.
class launch_t : public vertical_move_t {
 public:
  static constexpr double kDuration = 0.15491933384829668;
  static constexpr float kHeight = 60.0f;

  launch_t(implement_t* body, unit_id_t unit) : vertical_move_t(body, unit, kDuration, 1.0, 0.0f, kHeight) {}
};

// Along an arc that peaks at the height half-way through the arc parameter's
// span: a span of 1 comes back to the ground, 0.5 ends at the peak.
class toss_t : public framed_actor_command_t {
 public:
  // A height, time or span not given counts as 0.
  toss_t(implement_t* body, unit_id_t unit, float height, double duration, double span);

  virtual void height_hook(actor_t& /*figure*/, float /*height*/) {}

  double elapsed = 0;
  double duration;
  double span;
  arc_t arc;

 protected:
  void frame(actor_t& figure, double dt) override;
};

// While the watched object lives, the figure's own scale follows its height:
// 1 on the ground, `scale` at the reference height, by the square root of the
// height in between. Back to 1 when the object has gone.
class hiscale_t : public framed_actor_command_t {
 public:
  // A reference height not given or not above 0 gives `scale` at every
  // height; a scale not given changes nothing.
  hiscale_t(implement_t* body, unit_id_t unit, std::weak_ptr<void> watched, float reference_height,
            float scale);

  std::weak_ptr<void> watched;
  float reference_root;
  float scale;

 protected:
  void frame(actor_t& figure, double dt) override;
};

}  // namespace plovik::Interface
