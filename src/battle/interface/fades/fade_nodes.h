// The frame-driven nodes that move a figure's opacity and scale factors: the
// show and hide fades, the timed opacity pulse and the timed scale. Each acts
// only on live frames, by the frame's game time, and ends itself.
#pragma once

#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "core/core.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

// Lists `node` in the core's advancers and hands it to the core's self-ending
// list, which then owns it. Nothing without a core.
void enlist(core::core_t* core, const std::shared_ptr<advancer::node_t>& as_advancer,
            const std::shared_ptr<suicider::node_t>& as_owned);

template <class T>
void enlist(core::core_t* core, const std::shared_ptr<T>& node) {
  enlist(core, std::shared_ptr<advancer::node_t>(node), std::shared_ptr<suicider::node_t>(node));
}

// Moves one opacity factor toward its end at a steady rate per second and
// lets the factor go when it ends, however it ends.
class fade_node_t : public suicider::node_t, public suicider::has_on_suicide, public advancer::node_t {
 public:
  fade_node_t(std::shared_ptr<double> factor, double rate) : factor(std::move(factor)), rate(rate) {}
  void advance(const inputter::state_t& state) override;
  void on_suicide(bool by_owner) override;

  std::shared_ptr<double> factor;
  double rate;

 protected:
  // One step of `dt` seconds on the value; true once it has reached its end.
  virtual bool step(double& value, double dt) const = 0;
};

// Raises the factor to 1.
class fadein_t : public fade_node_t {
 public:
  using fade_node_t::fade_node_t;

 protected:
  bool step(double& value, double dt) const override;
};

// Lowers the factor to 0.
class fadeout_t : public fade_node_t {
 public:
  using fade_node_t::fade_node_t;

 protected:
  bool step(double& value, double dt) const override;
};

// An opacity pulse: from 1 to the level over the rise time, held there, and
// back to 1 over the fall time so that it is 1 again at the end time; then
// the factor goes.
class alpha_timer_t : public suicider::node_t, public advancer::node_t {
 public:
  alpha_timer_t(std::shared_ptr<double> factor, double level, double end, double rise, double fall);
  void advance(const inputter::state_t& state) override;

  std::shared_ptr<double> factor;
  double level;
  double elapsed = 0;
  double end;
  double rise;
  double fall;
  double fall_start;

 private:
  // `value` kept between 1 and the level, whichever way the level lies.
  void write(double value);
};

// Moves a figure's own scale from where the figure stands now to a target
// over a time.
class scaler_t : public pre_shared::enable_pre_shared_from_this<scaler_t>,
                 public advancer::node_t,
                 public suicider::node_t {
 public:
  scaler_t(const std::shared_ptr<scaler_t>& self, std::weak_ptr<actor_t> actor, float target,
           double duration);
  void advance(const inputter::state_t& state) override;

  std::weak_ptr<actor_t> actor;
  float start;
  float target;
  double elapsed = 0;
  double duration;
};

}  // namespace plovik::Interface
