// The edits the camp's key configuration menus make to the battle's key
// configuration, device by device (1 keyboard, 2 pad). The binding of an
// action is the first one with its id: the direction keys (50-57), the rest
// of the first group (1-5), the second group (5-13), then the third
// (100-109); so the second-group binding of action 5 only changes by a copy
// of the defaults. Each edit returns whether the action has a binding on
// the device. An edit links the record's shared keys again.
#pragma once

#include <cstdint>

namespace plovik::battle {
class key_config_t;
}

namespace plovik::camp {

bool has_binding(const battle::key_config_t& config, int32_t device, int32_t action);
// Keyboard: the scan code (stored normalized, except for the direction
// keys); pad: the button number, -1 for none.
bool assign_binding(battle::key_config_t& config, int32_t device, int32_t action, int32_t value);
bool clear_binding(battle::key_config_t& config, int32_t device, int32_t action);
// Every binding of the device takes its default; false for another device.
bool copy_default_bindings(battle::key_config_t& config, int32_t device,
                           const battle::key_config_t& defaults);

}  // namespace plovik::camp
