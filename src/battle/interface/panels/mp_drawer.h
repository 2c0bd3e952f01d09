// The MP panel: one pip per point of the maximum in a zigzag of two rows,
// filled up to the value, and the flash that marks a pip being spent.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/interface/panels/hp_layout.h"
#include "battle/interface/panels/widgets_drawer.h"

namespace plovik::widget {
class image_box_t;
}

namespace plovik::Interface {

// Where pip `index` sits inside the MP panel: 12 pixels apart, even pips on
// the upper row and odd ones (negative ones included) on the lower.
D3DXVECTOR2 pip_position(int32_t index);

class mp_drawer_t : public widgets_drawer_t, public has_update_loss_t {
 public:
  class flash_t;

  mp_drawer_t(const std::shared_ptr<mp_drawer_t>& self, core::core_t* core, int32_t value, int32_t maximum,
              bool build_now);

  // The maximum at least 0, the value within [0, maximum]; true when the
  // stored pair changes.
  bool set_mp(int32_t value, int32_t maximum);
  void build_pips();
  void update_loss() override;
  // A pip at `index` that swells and fades over 0.75 s, owned by the
  // core's self-ending list.
  void mp_flash(int32_t index, core::core_t* core);

  int32_t value = 0;
  int32_t maximum = 0;
  std::shared_ptr<widget::image_box_t> base;
  std::vector<std::shared_ptr<widget::image_box_t>> pips;
};

}  // namespace plovik::Interface
