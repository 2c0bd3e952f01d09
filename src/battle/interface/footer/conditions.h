// The icon of a figure's status conditions over its head, cycling through
// them every half second when there are several.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/interface/footer/screen_point.h"
#include "core/general/has_children.h"
#include "core/nodes.h"
#include "platform/d3dx9/d3dx9math.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget {
class image_box_t;
}

namespace plovik::Interface {

class actor_t;

class conditions_t : public advancer::node_t,
                     public draw::has_children_t,
                     public pre_shared::enable_pre_shared_from_this<conditions_t> {
 public:
  static constexpr double kSwitchSeconds = 0.5;

  conditions_t(const std::shared_ptr<conditions_t>& self, core::core_t* core, std::weak_ptr<actor_t> actor,
               std::vector<int32_t> ids);
  // Made and registered with the core's advancer and draw containers.
  static std::shared_ptr<conditions_t> make(core::core_t* core, std::weak_ptr<actor_t> actor,
                                            std::vector<int32_t> ids);

  // New ids: the icon shown stays while it is still among them and the
  // cycle is running or fresh; otherwise the next icon shows at once.
  void update(std::vector<int32_t> ids);

  void advance(const inputter::state_t& state) override;
  void draw(const draw::state_t& state) override;

  std::weak_ptr<actor_t> actor;
  std::vector<int32_t> ids;  // ascending, no repeats
  int32_t current = 0;
  double timer = -1.0;
  std::shared_ptr<widget::image_box_t> icon;
  // The last bone matrix's inputs.
  int32_t last_x = 0;
  int32_t last_y = 0;
  float last_scale = std::nanf("");
  float last_height = 0.0f;
  screen_point::placement_t last_placement;
  // The group's own bone (see footer_t::placed_matrix).
  std::shared_ptr<D3DXMATRIX> placed_matrix = std::make_shared<D3DXMATRIX>();
  core::core_t* core;

 private:
  void take(std::vector<int32_t> new_ids);
  void pick_next();
  void place(const actor_t& figure);
};

}  // namespace plovik::Interface
