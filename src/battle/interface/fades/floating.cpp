/*
 * Hovers a figure through a node the figure owns: while the game runs, each advance adds the step
 * to the node's clock, writes a new height into the figure's centre offset and has the figure
 * reposition itself.
 */
#include "battle/interface/fades/floating.h"

#include <cmath>
#include <memory>
#include <utility>

#include "battle/interface/makers.h"
#include "battle/interface/screen/implement.h"
#include "core/containers.h"
#include "plib/saturate.h"

namespace plovik::Interface {

actor_t::floating_t::floating_t(const std::shared_ptr<floating_t>& self, core::core_t* core,
                                std::weak_ptr<actor_t> actor)
    : enable_pre_shared_from_this(self), actor(std::move(actor)) {
  if (core) core->advancers->add(std::shared_ptr<advancer::node_t>(self));
}

void actor_t::floating_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  const std::shared_ptr<actor_t> figure = actor.lock();
  if (!figure) return;
  elapsed += state.step;
  // The cosine starts at 1, so the lift grows from 0.1; at elapsed = pi it is 1 + 1 + 0.1 = 2.1.
  figure->centre_offset.y = saturate_float(1.0 - std::cos(elapsed) + 0.1);
  figure->update_position();
}

void actor_t::set_floating(bool on) {
  if (!on) {
    floating.reset();
    return;
  }
  // A figure already hovering keeps its bob where it is.
  if (floating) return;
  floating = make_object<floating_t>(screen ? screen->core : nullptr, weak_from_this());
}

}  // namespace plovik::Interface
