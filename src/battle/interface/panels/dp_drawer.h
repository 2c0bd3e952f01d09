// The DP panel above the valet panels: a gauge of up to three segments,
// one per threshold of the party's DP table, and the DP as a percentage of
// the configured divisor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/interface/panels/eased_counter.h"
#include "battle/interface/panels/hp_layout.h"
#include "battle/interface/panels/widgets_drawer.h"

namespace plovik::info {
struct devilinf_t;
}

namespace plovik::widget {
class image_box_t;
class image_gauge_t;
class image_text_t;
}  // namespace plovik::widget

namespace plovik::Interface {

// The DP number's divisor: "btConfig" entry 40, 100 when absent or not
// positive (a divisor of 0 would end the game).
int32_t dp_divisor();

class dp_drawer_t : public movable_widgets_drawer_t, public has_update_loss_t {
 public:
  // Off screen to the left, self-ending.
  dp_drawer_t(const std::shared_ptr<dp_drawer_t>& self, core::core_t* core, double loss);

  // Segments from the table's distinct (threshold, value) entries in
  // threshold order; mode -1 (base picture only) without entries. True when
  // anything changed.
  bool rebuild(std::shared_ptr<const info::devilinf_t> table);
  void redraw();
  void update_loss() override { redraw(); }
  void advance(const inputter::state_t& state) override;
  // What the panel shows of a DP value: 0 without a gauge, else the value
  // within [0, maximum].
  int32_t shown_value(int32_t dp) const;

  std::shared_ptr<const info::devilinf_t> table;
  std::shared_ptr<widget::image_box_t> base;
  std::shared_ptr<widget::image_box_t> overlay;
  std::vector<std::shared_ptr<widget::image_gauge_t>> segments;
  std::shared_ptr<widget::image_text_t> number;
  eased_counter_t counter;
  int32_t maximum = 0;
  // The segment count less 1, -1 before the first rebuild.
  int32_t n = -1;
  // 1 gauges shown, -1 none, 0 before the first rebuild.
  int32_t mode = 0;
  // The thresholds the segments were made for.
  std::vector<int32_t> thresholds;
};

}  // namespace plovik::Interface
