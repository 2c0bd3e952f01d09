// The hug pose: one figure jumps onto another, clings to it on the side that
// faces the camera while the other moves, and jumps back when let go.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/interface/actor/actor.h"
#include "core/core.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/pre_shared.h"

namespace plovik::Interface {

class actor_t::hug_t : public pre_shared::enable_pre_shared_from_this<actor_t::hug_t>,
                       public render::node_t,
                       public advancer::node_t,
                       public suicider::node_t {
 public:
  hug_t(const std::shared_ptr<hug_t>& self, core::core_t* core, actor_t& target, actor_t& hugger,
        bool instant);
  ~hug_t() override;

  // Lets go with the jump back (nothing once it is jumping back).
  void end_gently();
  // Lets go where the figure is and ends now.
  void end_at_once();

  actor_t* target;
  actor_t* hugger;
  std::weak_ptr<actor_t> target_link;
  std::weak_ptr<actor_t> hugger_link;
  std::weak_ptr<puppet::puppet_t> hugger_puppet;
  std::shared_ptr<void> hold_motion;
  int32_t phase = 0;
  double timer = 0.0;
  float arc[4]{};
  D3DXVECTOR3 start{0, 0, 0};
};

}  // namespace plovik::Interface
