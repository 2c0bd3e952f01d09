// The panel machinery of the heads-up display: a panel is a draw group of
// widgets registered in the scene core's draw container; a movable panel
// slides to a target position and can end itself on arrival.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/general/has_children.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
}

namespace plovik::Interface {

namespace panel_priority {
constexpr draw::priority_id kMp = 0x7FFF800A;
constexpr draw::priority_id kGauge = 0x7FFF800B;
}  // namespace panel_priority

class widgets_drawer_t : public draw::has_children_t,
                         public pre_shared::enable_pre_shared_from_this<widgets_drawer_t> {
 public:
  // Lists itself in the core's draw container (nothing without a core).
  widgets_drawer_t(const std::shared_ptr<widgets_drawer_t>& self, core::core_t* core,
                   draw::priority_id priority);

  // Moves the group's origin to (x, y): its own matrix, written in place.
  void set_origin(float x, float y);

  core::core_t* core;
  std::shared_ptr<D3DXMATRIX> origin;
};

class movable_widgets_drawer_t : public widgets_drawer_t, public advancer::node_t, public suicider::node_t {
 public:
  struct move_t {
    double x, y;
    double to_x, to_y;
    bool end_on_arrival;
  };

  // Starts at `at`, listed in the core's advancers and, when `self_ending`,
  // owned by the core's self-ending list (a panel that slides out and ends
  // itself); a panel its maker owns passes false.
  movable_widgets_drawer_t(const std::shared_ptr<movable_widgets_drawer_t>& self, core::core_t* core,
                           D3DXVECTOR2 at, bool self_ending);

  void move_to(D3DXVECTOR2 target, bool immediate, bool end_on_arrival);
  // The move step; a panel that ends on arrival may be destroyed inside it,
  // so a derived advance calls it last.
  void advance(const inputter::state_t& state) override;
  // Listed in the core's self-ending list: the cockpit ignores detached
  // panels.
  bool attached() const { return owner != nullptr; }

  // The logical position: the target of a running move.
  D3DXVECTOR2 position;
  std::optional<move_t> move;
  // Cleared by the cockpit before a removal slide.
  bool shown = true;
};

}  // namespace plovik::Interface
