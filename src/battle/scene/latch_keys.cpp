// The keys the input pass latches: the floor menu, the shortcuts and the
// quick actions; and the device rules every binding test shares.
#include "battle/key_config.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/device_frame.h"
#include "battle/scene/main.h"
#include "core/debug/debug.h"

namespace plovik::battle {

namespace latch_keys_local {

constexpr uint8_t kEscape = 0x01;
constexpr uint8_t kApplicationKey = 0xDD;
// Bindings of the key configuration.
constexpr size_t kMenuBinding = 6;
constexpr size_t kQuickBindings[3] = {11, 12, 13};
// The quick codes of quick 1 to 3.
constexpr int32_t kQuickCode = 0x10000050;
// The pad's shortcut modifiers in its flag word.
constexpr uint32_t kFirstModifier = 1u << 16;
constexpr uint32_t kSecondModifier = 1u << 17;

bool pad_pressed(const device_frame_t& frame, int n) {
  const size_t i = static_cast<size_t>(n);
  return device_frame_t::down(frame.pad[i]) && !device_frame_t::down(frame.pad_previous[i]);
}

// With one modifier held, pad buttons 0 to 3 give the first four slots of
// its half and button 4 or 5 the fifth.
int32_t pad_shortcut(const device_frame_t& frame) {
  const uint32_t modifiers = frame.pad_flags & (kFirstModifier | kSecondModifier);
  if (modifiers != kFirstModifier && modifiers != kSecondModifier) return 0;
  const int32_t base = modifiers == kFirstModifier ? 0 : 5;
  for (int n = 0; n < 4; ++n)
    if (pad_pressed(frame, n)) return base + n + 1;
  if (pad_pressed(frame, 4) || pad_pressed(frame, 5)) return base + 5;
  return 0;
}

}  // namespace latch_keys_local
using namespace latch_keys_local;

bool main_t::debug_gate(const device_frame_t& frame) const {
  return frame.key_down(kApplicationKey) && system && system->debug && system->debug->is_visible();
}

data::KEYCFG::devices_t main_t::binding_devices(const device_frame_t& frame) const {
  return key_config_t::devices(frame, debug_gate(frame));
}

bool main_t::menu_pressed(control_t& control, int32_t mode) {
  if (mode == 0) return can_act && input_enabled && control.fresh_keys && take(menu_latch) != 0;
  if (turn_mode || !control.devices || !key_config) return false;
  const device_frame_t& frame = *control.devices;
  // The menu shares its key with the stand role by default: it fires on the
  // release of a press that nothing else used.
  const bool binding = key_config->bindings[kMenuBinding].triggered(frame, binding_devices(frame));
  const bool inside = cursor && cursor->inside;
  return binding || frame.key_pressed(kEscape) || (frame.button_pressed(1) && inside);
}

int32_t main_t::shortcut_pressed(control_t& control, int32_t mode) {
  if (mode == 0) return can_act && input_enabled && control.fresh_keys ? take(shortcut_latch) : 0;
  if (!control.devices || !key_config) return 0;
  const device_frame_t& frame = *control.devices;
  // The shortcuts read the keyboard whatever the debug gate says; every
  // binding's press state is brought up to date.
  const data::KEYCFG::devices_t keyboard{1, 0};
  int32_t slot = 0;
  for (size_t i = 0; i < key_config->shortcuts.size(); ++i)
    if (key_config->shortcuts[i].triggered(frame, keyboard) && slot == 0) slot = static_cast<int32_t>(i) + 1;
  return slot != 0 ? slot : pad_shortcut(frame);
}

int32_t main_t::quick_pressed(control_t& control, int32_t mode) {
  if (mode == 0) return can_act && input_enabled && control.fresh_keys ? take(quick_latch) : 0;
  if (!control.devices || !key_config) return 0;
  const device_frame_t& frame = *control.devices;
  const data::KEYCFG::devices_t devices = binding_devices(frame);
  bool pressed[3];
  for (size_t i = 0; i < 3; ++i) pressed[i] = key_config->bindings[kQuickBindings[i]].triggered(frame, devices);
  for (int32_t i = 2; i >= 0; --i)
    if (pressed[i]) return kQuickCode + i;
  return 0;
}

}  // namespace plovik::battle
