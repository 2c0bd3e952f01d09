// The two scale ramps of a warp's jump: the copy left behind shrinks to
// nothing and goes, the figure grows back to its size. Each acts only on
// live frames, by the frame's game time, and ends itself.
#pragma once

#include <memory>

#include "battle/interface/warp/executor.h"
#include "core/nodes.h"
#include "core/suicider.h"

namespace plovik::Interface {

// Owns the copy: the copy disappears when the node ends.
class warp_t::executor_t::scale_down_t : public suicider::node_t, public advancer::node_t {
 public:
  // Scales the copy's current scale pair by `from` down to 0.
  scale_down_t(std::shared_ptr<puppet::puppet_t> copy, float from, double duration);
  void advance(const inputter::state_t& state) override;

  std::shared_ptr<puppet::puppet_t> puppet;
  double elapsed = 0;
  double duration;
  float from;
  float to = 0.0f;
  float initial_x;
  float initial_y;

 private:
  void write(float value);
};

// Places a scale multiplier on the figure, from 0 to 1; the multiplier goes
// when the node ends, however it ends.
class warp_t::executor_t::scale_up_t : public suicider::node_t,
                                       public suicider::has_on_suicide,
                                       public advancer::node_t {
 public:
  scale_up_t(actor_t& figure, double duration);
  ~scale_up_t() override;
  void advance(const inputter::state_t& state) override;
  void on_suicide(bool by_owner) override;

  std::weak_ptr<actor_t> actor;
  double elapsed = 0;
  double duration;
  float from = 0.0f;
  float to = 1.0f;
  float value = 0.0f;
  std::shared_ptr<float> factor;

 private:
  void write(float next);
  // Drops the multiplier and lets the figure take its size without it.
  void release();
};

}  // namespace plovik::Interface
