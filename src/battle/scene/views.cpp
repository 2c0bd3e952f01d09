// The views the floor's controller opens over the floor: the message log and
// the manual, and the two ways it holds a modal view it opened.
#include <cstdint>
#include <memory>

#include "battle/battle_screen.h"
#include "battle/key_config.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "core/input/focus_stack.h"
#include "core/input/input.h"

namespace plovik::battle {

namespace views_local {

// Bindings of the key configuration: the log view up and down.
constexpr size_t kLogBackBinding = 9;
constexpr size_t kLogForwardBinding = 10;

}  // namespace views_local
using namespace views_local;

int32_t main_t::log_scroll_input(control_t& control) {
  if (!control.fresh_keys) return 0;
  int32_t count = 0;
  if (control.pointer) {
    // One step per call however far the wheel turned: down scrolls forward.
    const int32_t notches = control.pointer->wheel.notches;
    const int32_t mark = static_cast<int32_t>(wheel_mark);
    if (notches != mark) {
      wheel_mark = static_cast<uint32_t>(notches);
      count = notches < mark ? 1 : -1;
    }
  }
  if (control.devices && key_config) {
    const device_frame_t& frame = *control.devices;
    const data::KEYCFG::devices_t devices = binding_devices(frame);
    if (key_config->bindings[kLogForwardBinding].pressed(frame, devices)) ++count;
    if (key_config->bindings[kLogBackBinding].pressed(frame, devices)) --count;
  }
  return count;
}

void main_t::open_log_view(control_t& control, int32_t offset) {
  if (!screen) return;
  push_modal(control, screen->open_stable_log(offset, Interface::interface_t::completion_t{}));
}

void main_t::open_manual(control_t& control) {
  if (!screen) return;
  push_modal(control, screen->open_manual(Interface::interface_t::completion_t{}));
}

bool main_t::push_modal(control_t& control, const std::weak_ptr<void>& view) {
  if (view.expired()) return false;
  input::focus_stack().push(view);
  modals.push_back(view);
  close_key(control, true);
  return true;
}

bool main_t::push_modal_with_se(const std::weak_ptr<void>& view) {
  if (view.expired()) return false;
  input::focus_stack().push(view);
  modals.push_back(view);
  play_sound("se001");
  return true;
}

void main_t::close_key(control_t& control, bool play) {
  if (play) play_sound("se001");
  control.fresh_keys = false;
  refresh(control);
}

}  // namespace plovik::battle
