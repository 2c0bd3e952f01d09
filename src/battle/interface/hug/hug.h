// The hug pose: one figure jumps onto another, clings to it on the side that
// faces the camera while the other moves, and jumps back when let go.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "battle/interface/actor/actor.h"
#include "core/core.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "core/view/camera_snapshot.h"
#include "core/view/render_pass.h"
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

  // Places the hugger from where the target stands now (before the figures
  // are posed).
  void prerender(const graphic::device_snapshot_t& snapshot) override;
  void render(const render::pass_t& pass) override;
  void advance(const inputter::state_t& state) override;

  // The jump's height share at f in [0, 1]: 0 at both ends, 1 half-way.
  float arc_at(float f) const;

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

 private:
  // Puts the hugger's figure back on its own place and ends the hug.
  void finish();
};

// Fits y = a u^2 + b u + c with u = x + d through three points, d the first
// of 0, 1, 2, ... that makes neither of the first two u zero: {a, b, c, d};
// all zero when the points admit no parabola.
std::array<float, 4> fit_parabola(const std::array<D3DXVECTOR2, 3>& points);

}  // namespace plovik::Interface
