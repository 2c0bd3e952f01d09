// The white screen flash of a bomb removal: a screen-sized white box that
// fades in, holds and fades out on live frames, then ends itself.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers.h"
#include "core/suicider.h"

namespace plovik::core {
class core_t;
}

namespace plovik::widget {
class solid_box_t;
}

namespace plovik::Interface {

class white_t : public suicider::node_t, public advancer::node_t {
 public:
  // The box's draw key: above the whole screen but the letterbox.
  static constexpr int32_t kPriority = 0x7FFFFFFC;

  // Made through start_white_flash, which hands it to the core.
  white_t(bool strong, std::shared_ptr<widget::solid_box_t> box);
  ~white_t() override;

  // Phase 0 waits for the first live frame; 1 fades in over 0.1 s; 2 holds
  // (0.3 s strong, else 0.1 s); 3 fades out (0.8 s strong, else 0.3 s); 4
  // has ended.
  void advance(const inputter::state_t& state) override;

  bool strong;
  double elapsed = 0.0;
  double length = 0.0;
  int32_t phase = 0;
  std::shared_ptr<widget::solid_box_t> box;
};

// Starts the flash on the core: the box joins its draws, the flash its
// advancers and self-ending nodes, which own it.
std::shared_ptr<white_t> start_white_flash(core::core_t& core, bool strong);

}  // namespace plovik::Interface
