// What the steering files of the floor's controller share: the devices the
// key bindings are read on, the two direction sources of the input record,
// the direction between two areas and the marked follower next to a unit.
#pragma once

#include <cstdint>

#include "battle/key_config.h"
#include "battle/rules_link.h"

namespace plovik::input {
struct channel_t;
}

namespace plovik::battle {

class main_t;
struct control_t;

namespace steering {

// Binding roles of the key configuration.
enum role_t : size_t {
  kModifier = 0,
  kAction = 1,
  kStand = 2,
  kDiagonal = 3,
  kTurn = 4,
  kTurnTarget = 5,
};

// Pointer button 3 holds the turn mode.
constexpr int kTurnButton = 3;

// The binding of a role, or null while the controller has no configuration.
key_binding_t* binding(main_t& main, role_t role);
// The devices the bindings read this sub-step (the controller's, with its
// debug gate); none without a device frame.
key_config_t::devices_t devices(const main_t& main, const control_t& control);
// The binding is held / newly pressed on the devices; false without a
// configuration or a device frame.
bool held(main_t& main, const control_t& control, role_t role);
bool pressed(main_t& main, const control_t& control, role_t role);

// The held direction: the input record's combined channel (keys, then the
// left stick) while it holds a direction; null otherwise.
const input::channel_t* held_direction(const control_t& control);
// The core's direction record, which forces the turn mode and gives a
// facing: the right stick's channel while it holds a direction.
const input::channel_t* direction_record(const control_t& control);
// A direction event is taken: at once when just pressed (2), in any other
// held state once `delay_until` has passed.
bool accepts(int32_t event, double now, double delay_until);

// The 8-way direction from the centre of `from` to the centre of `to`; -1
// when the centres coincide.
int32_t direction_between(const area_t& from, const area_t& to);
bool contains(const area_t& area, cell_t cell);

// A marked follower (unit slot 43) covering a cell next to `unit`'s area in
// `direction`; null when none.
unit::unit_t* marked_follower_next_to(main_t& main, unit::unit_t& unit, int32_t direction);

}  // namespace steering
}  // namespace plovik::battle
