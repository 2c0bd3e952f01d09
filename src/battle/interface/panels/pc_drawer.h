// The player panel at the top left: portrait, level and HP (current and
// maximum), the current HP counting toward a new value.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/interface/panels/eased_counter.h"
#include "battle/interface/panels/hp_layout.h"
#include "battle/interface/panels/widgets_drawer.h"

namespace plovik::widget {
class image_box_t;
class image_text_t;
}  // namespace plovik::widget

namespace plovik::Interface {

class portrait_box_t;

class pc_drawer_t : public movable_widgets_drawer_t, public base_hp_drawer_t {
 public:
  // Owned by the cockpit (not self-ending). Invisible until built.
  pc_drawer_t(const std::shared_ptr<pc_drawer_t>& self, core::core_t* core, int32_t portrait_id,
              int32_t level, double current, double maximum, bool build_now);

  // A maximum below 1 shows 1, the current value is held to [0, maximum];
  // true when either shown value changes.
  bool set_hp(int32_t current, int32_t maximum, bool immediate);
  // The cockpit stores portrait_id and level before calling these.
  void build_portrait();
  void build_level();
  void redraw_hp();
  void update_loss() override { redraw_hp(); }
  void advance(const inputter::state_t& state) override;

  int32_t portrait_id;
  int32_t level;
  int32_t shown_maximum = -1;
  eased_counter_t hp;
  std::shared_ptr<widget::image_box_t> base;
  std::shared_ptr<draw::has_children_t> portrait_group;
  std::shared_ptr<portrait_box_t> portrait;
  std::shared_ptr<widget::image_box_t> level_image;
  std::shared_ptr<widget::image_text_t> level_number;
  std::shared_ptr<widget::image_text_t> maximum_number;
  std::shared_ptr<widget::image_text_t> current_number;
};

// The HP pair as the panels show it: the maximum at least 1, the current
// value within [0, maximum].
struct hp_pair_t {
  int32_t current;
  int32_t maximum;
};
hp_pair_t clamp_hp(int32_t current, int32_t maximum);

}  // namespace plovik::Interface
