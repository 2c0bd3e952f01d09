// The bob of a hovering figure: it lifts the figure's centre between 0.1 and
// 2.1 world units, one period every 2 pi seconds of game time.
#pragma once

#include <memory>

#include "battle/interface/actor/actor.h"
#include "core/core.h"
#include "core/nodes.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

// Held by its actor only; the core lists it weakly among its advancers.
class actor_t::floating_t : public pre_shared::enable_pre_shared_from_this<floating_t>,
                            public advancer::node_t {
 public:
  floating_t(const std::shared_ptr<floating_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor);
  void advance(const inputter::state_t& state) override;

  std::weak_ptr<actor_t> actor;
  double elapsed = 0;
};

}  // namespace plovik::Interface
