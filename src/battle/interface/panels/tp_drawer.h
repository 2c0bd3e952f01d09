// The TP panel at the top right: TP as a percentage counting toward a new
// value.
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

// TP value `v` of maximum `m` as the panel's percentage: 0 only when empty,
// 100 only when full, 1 to 99 in between.
int32_t tp_percent(int32_t v, int32_t m);

class tp_drawer_t : public widgets_drawer_t, public advancer::node_t, public has_update_loss_t {
 public:
  tp_drawer_t(const std::shared_ptr<tp_drawer_t>& self, core::core_t* core, int32_t value, int32_t maximum,
              int32_t unused, bool build_now);

  // True when the percentage differs from the counter's previous target.
  bool set_tp(int32_t value, int32_t maximum);
  void update_loss() override;
  void advance(const inputter::state_t& state) override;

  eased_counter_t percent;
  std::shared_ptr<widget::image_box_t> base;
  std::shared_ptr<widget::image_text_t> number;
};

}  // namespace plovik::Interface
