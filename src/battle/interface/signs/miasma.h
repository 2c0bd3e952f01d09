// The miasma veil: a picture at the screen's centre whose opacity eases
// toward the configured opacity of the floor's miasma level. Made on the
// first level given, it lives as long as the scene's core.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/interface/panels/eased_counter.h"
#include "core/nodes.h"
#include "core/suicider.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget {
class image_box_t;
}

namespace plovik::Interface {

class miasma_t : public suicider::node_t,
                 public advancer::node_t,
                 public pre_shared::enable_pre_shared_from_this<miasma_t> {
 public:
  static constexpr int32_t kImage = 1301;
  static constexpr draw::priority_id kPriority = 2;
  // "btConfig": the number of levels, and the first level's opacity (double;
  // level L at kFirstOpacityConfig + 2 L).
  static constexpr uint32_t kLevelCountConfig = 49;
  static constexpr uint32_t kFirstOpacityConfig = 51;
  // The veil eases at a fifth of a panel counter's pace.
  static constexpr double kPace = 0.2;

  miasma_t(const std::shared_ptr<miasma_t>& self, core::core_t* core);
  static std::shared_ptr<miasma_t> make(core::core_t* core);

  // The level's opacity becomes the target (in 1/255 steps); a level past
  // the configured ones, negative ones included, takes the last.
  void set_level(int32_t level, bool immediate);
  void advance(const inputter::state_t& state) override;
  void update_image();

  // Target and shown opacity in 1/255 steps, both 0 at first.
  eased_counter_t opacity{0, 0.0, false};
  bool moving = false;
  std::shared_ptr<widget::image_box_t> image;
};

}  // namespace plovik::Interface
