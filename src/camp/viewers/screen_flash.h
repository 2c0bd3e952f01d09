// The white flash over the whole screen when a weapon is refined or a valet
// strengthened: it fades out within half a second, advanced by the camp's
// core and drawn above everything through the shell's top-level draw list.
#pragma once

#include <cstdint>
#include <memory>

#include "app/frame/main_loop.h"
#include "core/nodes.h"
#include "core/suicider.h"

namespace plovik::core {
class core_t;
}

namespace plovik::camp {

class system_t;

class solid_flash_t : public advancer::node_t, public suicider::node_t, public has_toplevel_draw_t {
 public:
  // The core's owner list holds the only strong reference; the caller may
  // drop `self` at once.
  solid_flash_t(const std::shared_ptr<solid_flash_t>& self, core::core_t& core);

  // Counts running frames only; ends itself once the fade is over.
  void advance(const inputter::state_t& state) override;
  void on_toplevel_draw() override;

  // The vertex colour now: the colour with its alpha faded by the time gone.
  uint32_t current_colour() const;

  uint32_t colour = 0xFFFFFFFFu;
  double duration = 0.5;  // seconds
  double elapsed = 0.0;
};

// Flashes the screen over the camp.
std::shared_ptr<solid_flash_t> flash_screen(system_t& system);

}  // namespace plovik::camp
