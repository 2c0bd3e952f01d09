// A figure's scale: its own multiplier, the shared factors others place on
// it, and the node that moves the own multiplier over a time.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "battle/interface/actor/actor.h"
#include "battle/interface/fades/fade_nodes.h"
#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "plib/saturate.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace {

core::core_t* core_of(const actor_t& actor) { return actor.screen ? actor.screen->core : nullptr; }

// Sets the actor's own scale, rewriting the figure's only when it changed.
void set_own_scale(actor_t& actor, float value) {
  if (value == actor.own_scale) return;
  actor.own_scale = value;
  actor.update_scale();
}

}  // namespace

scaler_t::scaler_t(const std::shared_ptr<scaler_t>& self, std::weak_ptr<actor_t> actor, float target,
                   double duration)
    : enable_pre_shared_from_this(self),
      actor(std::move(actor)),
      start(1.0f),
      target(target),
      duration(duration) {
  const std::shared_ptr<actor_t> figure = this->actor.lock();
  if (figure && figure->puppet) start = figure->puppet->body->scale_y;
}

void scaler_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> figure = actor.lock();
  if (!figure) {
    suicide();
    return;
  }
  if (!state.running) return;
  elapsed += state.step;
  if (elapsed < duration) {
    const float now =
        start == target ? start
                        : saturate_float(start + (static_cast<double>(target) - start) * elapsed / duration);
    set_own_scale(*figure, now);
    return;
  }
  set_own_scale(*figure, target);
  suicide();
}

void actor_t::update_scale() {
  float s = own_scale;
  std::erase_if(scale_factors, [&s](const std::weak_ptr<float>& entry) {
    const std::shared_ptr<float> factor = entry.lock();
    if (factor) s *= *factor;
    return !factor;
  });
  if (!puppet) return;
  puppet->body->scale_x = s;
  puppet->body->scale_y = s;
}

std::shared_ptr<float> actor_t::add_scale_factor(float value) {
  auto factor = std::make_shared<float>(value);
  scale_factors.push_back(factor);
  if (value != 1.0f) update_scale();
  return factor;
}

void actor_t::scale(float target, double time) {
  // A target not given changes nothing.
  if (std::isnan(target)) return;
  // Without a core nothing would advance the scaler: the target applies at
  // once instead.
  if (core::core_t* core = core_of(*this); time > 0 && core) {
    enlist(core, make_object<scaler_t>(weak_from_this(), target, time));
    return;
  }
  set_own_scale(*this, target);
}

}  // namespace plovik::Interface
