// The manual panel: the operation guide shown at once until the player
// presses decide, cancel or F2; then its completion runs.
#pragma once

#include <functional>
#include <memory>

#include "battle/interface/logs/click_wait.h"
#include "battle/interface/manual/manual_draw.h"
#include "core/nodes.h"

namespace plovik::Interface {

class manual_t : public click_wait_t {
 public:
  // The guide over the heads-up display.
  static constexpr draw::priority_id kDrawPriority = 0x7FFF800D;
  // F2 closes the panel as decide does.
  static constexpr unsigned kF2 = 0x3C;

  class drawer_t : public manual_draw_t, public draw::node_t {
   public:
    drawer_t();
    void draw(const draw::state_t& state) override;
  };

  // Registers the wait and the drawer with `core`.
  manual_t(const std::shared_ptr<manual_t>& self, core::core_t& core, std::function<void()> on_end);
  ~manual_t() override;

  bool decide_pressed() override;

  std::shared_ptr<drawer_t> drawer;
};

}  // namespace plovik::Interface
