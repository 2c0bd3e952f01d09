// A self-ending wait for the player's decide or cancel input, or for a time
// limit, after which it runs its completion. A filter may end it silently
// (without the completion) on any input frame. Derived waits change the keys
// by overriding the two tests.
#pragma once

#include <functional>
#include <limits>
#include <memory>

#include "core/nodes.h"
#include "core/suicider.h"
#include "plib/pre_shared.h"

namespace plovik::core {
class core_t;
}

namespace plovik::Interface {

class click_wait_t : public suicider::node_t,
                     public suicider::has_on_suicide,
                     public inputter::node_t,
                     public advancer::node_t,
                     public pre_shared::enable_pre_shared_from_this<click_wait_t> {
 public:
  static constexpr int32_t kInputPriority = static_cast<int32_t>(0x80000003u);
  static constexpr double kNoLimit = std::numeric_limits<double>::max();

  using filter_t = std::function<bool(const inputter::state_t&)>;

  // Registers in the core's input, advance and self-ending containers.
  click_wait_t(const std::shared_ptr<click_wait_t>& self, core::core_t& core, std::function<void()> on_end,
               filter_t filter, double seconds);
  ~click_wait_t() override;

  void input(inputter::state_t& state) override;
  void advance(const inputter::state_t& state) override;
  void on_suicide(bool by_owner) override;

  // Newly pressed this frame: Enter, keypad Enter, the left mouse button,
  // pad buttons 0 and 3 (the pad's only while no analog trigger is held).
  virtual bool decide_pressed();
  // Escape, Backspace, Space, the right mouse button, pad buttons 1 and 2.
  virtual bool cancel_pressed();

  core::core_t& core;
  std::function<void()> on_end;
  filter_t filter;
  double timer;

 private:
  // Keeps the wait alive until the core's next advance.
  void keep_alive();
};

// A key (DirectInput code) or pad button newly pressed this frame; false
// without input devices.
bool key_newly_pressed(unsigned code);
bool mouse_newly_pressed(unsigned button);
// Pad buttons count only while no analog trigger is held.
bool pad_newly_pressed(unsigned button);

}  // namespace plovik::Interface
