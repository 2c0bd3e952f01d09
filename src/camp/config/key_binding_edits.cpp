#include "camp/config/key_binding_edits.h"

#include "battle/key_config.h"
#include "core/input/key_codes.h"

namespace plovik::camp {

namespace {

using battle::key_binding_t;
using battle::key_config_t;
using battle::kKeyboardDevice;
using battle::kPadDevice;

bool direction(int32_t action) { return action >= 50 && action <= 57; }
bool keyboard_only(int32_t action) { return direction(action) || (action >= 100 && action <= 109); }

// The action's keyboard code, or null.
const uint8_t* keyboard_field(const key_config_t& config, int32_t action) {
  if (direction(action)) return const_cast<key_config_t&>(config).direction_key(action);
  const key_binding_t* found = config.binding(action);
  return found ? &found->key : nullptr;
}

// The action's pad field (button + 1), or null: the direction keys and the
// third group have none.
const uint8_t* pad_field(const key_config_t& config, int32_t action) {
  if (keyboard_only(action)) return nullptr;
  const key_binding_t* found = config.binding(action);
  return found ? &found->button : nullptr;
}

uint8_t* field(key_config_t& config, int32_t device, int32_t action) {
  if (device == kKeyboardDevice) return const_cast<uint8_t*>(keyboard_field(config, action));
  if (device == kPadDevice) return const_cast<uint8_t*>(pad_field(config, action));
  return nullptr;
}

}  // namespace

bool has_binding(const key_config_t& config, int32_t device, int32_t action) {
  const uint8_t* found = device == kKeyboardDevice ? keyboard_field(config, action)
                         : device == kPadDevice    ? pad_field(config, action)
                                                   : nullptr;
  return found && *found != 0;
}

bool assign_binding(key_config_t& config, int32_t device, int32_t action, int32_t value) {
  uint8_t* found = field(config, device, action);
  if (!found) return false;
  if (device == kKeyboardDevice) {
    const auto code = static_cast<uint8_t>(value);
    *found = direction(action) ? code : NormalizeKeyCode(code);
  } else {
    *found = value < 0 ? 0 : static_cast<uint8_t>(value + 1);
  }
  // The record is the live one: its links follow the new key at once.
  config.rebuild_overlaps();
  return true;
}

bool clear_binding(key_config_t& config, int32_t device, int32_t action) {
  return assign_binding(config, device, action, device == kPadDevice ? -1 : 0);
}

bool copy_default_bindings(key_config_t& config, int32_t device, const key_config_t& defaults) {
  if (device == kKeyboardDevice) {
    config.directions = defaults.directions;
    for (size_t i = 0; i < config.bindings.size(); ++i)
      config.bindings[i].key = NormalizeKeyCode(defaults.binding(key_config_t::code_of(i))->key);
    for (size_t i = 0; i < config.shortcuts.size(); ++i)
      config.shortcuts[i].key = NormalizeKeyCode(defaults.shortcuts[i].key);
    config.rebuild_overlaps();
    return true;
  }
  if (device == kPadDevice) {
    for (size_t i = 0; i < config.bindings.size(); ++i)
      config.bindings[i].button = defaults.binding(key_config_t::code_of(i))->button;
    config.rebuild_overlaps();
    return true;
  }
  return false;
}

}  // namespace plovik::camp
