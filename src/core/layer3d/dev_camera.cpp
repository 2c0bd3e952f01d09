// The developer free camera: with the context-menu key held and the debug
// overlay shown, the keyboard or the pad moves and turns an offset added to
// the field's camera.
#include <algorithm>
#include <cmath>

#include "core/layer3d/layer3d.h"
#include "framework/input/di_application.h"
#include "platform/dinput/xinput.h"

namespace plovik::core {

namespace {

constexpr uint32_t kKeyApps = 0xDD, kKeyBackslash = 0x2B, kKeySlash = 0x35, kKeyHome = 0xC7;
constexpr uint32_t kKeyUp = 0xC8, kKeyDown = 0xD0, kKeyLeft = 0xCB, kKeyRight = 0xCD;
constexpr uint32_t kKeyPageUp = 0xC9, kKeyPageDown = 0xD1, kKeyLeftShift = 0x2A, kKeyRightShift = 0x36;
// These lie above the 16 button bits XInput defines, so a trigger can be tested with the same mask
// as a button.
constexpr uint32_t kLeftTrigger = 0x10000, kRightTrigger = 0x20000;

struct directions_t {
  bool up = false, down = false, left = false, right = false, raise = false, lower = false, reset = false;

  bool any() const { return up || down || left || right || raise || lower || reset; }
  void cancel_opposites() {
    if (up && down) up = down = false;
    if (left && right) left = right = false;
    if (raise && lower) raise = lower = false;
  }
};

struct pad_map_t {
  uint32_t reset, up, down, left, right, raise, lower;
};
constexpr pad_map_t kMovePad = {XINPUT_GAMEPAD_BACK,
                                XINPUT_GAMEPAD_DPAD_UP,
                                XINPUT_GAMEPAD_DPAD_DOWN,
                                XINPUT_GAMEPAD_DPAD_LEFT,
                                XINPUT_GAMEPAD_DPAD_RIGHT,
                                XINPUT_GAMEPAD_LEFT_SHOULDER,
                                kLeftTrigger};
constexpr pad_map_t kTurnPad = {XINPUT_GAMEPAD_START, XINPUT_GAMEPAD_Y, XINPUT_GAMEPAD_A,
                                XINPUT_GAMEPAD_X,     XINPUT_GAMEPAD_B, XINPUT_GAMEPAD_RIGHT_SHOULDER,
                                kRightTrigger};

bool held(const DIApplication& d, uint32_t code) { return (d.keys[code] & 0x80) != 0; }

// The keyboard needs its modifier key held, while the pad's buttons work without one, and the two
// are merged. One device can therefore set reset while the other sets a direction; input tests
// reset first, so reset wins.
directions_t read_set(const DIApplication& d, uint32_t modifier, const pad_map_t& pad) {
  directions_t set;
  if (held(d, modifier)) {
    if (d.IsKeyPushed(kKeyHome)) {
      set.reset = true;
    } else {
      set.up = held(d, kKeyUp);
      set.down = held(d, kKeyDown);
      set.left = held(d, kKeyLeft);
      set.right = held(d, kKeyRight);
      set.raise = held(d, kKeyPageUp);
      set.lower = held(d, kKeyPageDown);
    }
  }
  if (d.xinput) {
    const uint32_t buttons = d.xinput->current.buttons;
    if (buttons & pad.reset) {
      set.reset = true;
    } else {
      set.up |= (buttons & pad.up) != 0;
      set.down |= (buttons & pad.down) != 0;
      set.left |= (buttons & pad.left) != 0;
      set.right |= (buttons & pad.right) != 0;
      set.raise |= (buttons & pad.raise) != 0;
      set.lower |= (buttons & pad.lower) != 0;
    }
  }
  set.cancel_opposites();
  return set;
}

// The move set changes only the target point and the turn set only yaw, pitch and distance, so
// each reset can test whether the other half still holds anything.
bool target_zero(const graphic::raw_camera_t& c) { return c.x == 0 && c.y == 0 && c.z == 0; }
bool turn_zero(const graphic::raw_camera_t& c) { return c.yaw == 0 && c.pitch == 0 && c.distance == 0; }

}  // namespace

void has_3d_t::implement_t::input(inputter::state_t& state) {
  const DIApplication* devices = g_DIApplication;
  if (!state.accept_input || !(state.step > 0.0) || !devices || !held(*devices, kKeyApps)) return;
  if (!core) return;
  const auto& shown = layer3d::services().debug_shown;
  if (!(shown ? shown(*core) : core->debug && core->debug->is_visible())) return;

  const directions_t move = read_set(*devices, kKeyBackslash, kMovePad);
  const directions_t turn = read_set(*devices, kKeySlash, kTurnPad);
  if (!move.any() && !turn.any()) return;
  // Taken only once a direction or reset is present; holding the context-menu key alone leaves the
  // input to others.
  state.accept_input = false;

  view_t& v = *view;
  if (move.reset && turn.reset) {
    v.offset = graphic::null_camera();
    return;
  }
  const bool shift = held(*devices, kKeyLeftShift) || held(*devices, kKeyRightShift);
  // Scaled by the time step, so speed does not depend on the frame rate. Shift makes movement 12.5
  // times finer.
  const float c = static_cast<float>(state.step * (shift ? 0.1 : 1.25));
  const graphic::raw_camera_t& env = v.current.camera;

  if (move.reset) {
    if (!turn_zero(*v.offset)) {
      // The offset may be the shared null camera, so changes go through copy_on_write and not
      // straight into it.
      graphic::raw_camera_t& o = copy_on_write(v.offset);
      o.x = o.y = o.z = 0.0f;
    } else {
      v.offset = graphic::null_camera();
    }
  } else if (move.any()) {
    graphic::raw_camera_t& o = copy_on_write(v.offset);
    // The pace grows with the root of the total distance: 10 times c at distance 100, 20 times c
    // at 400.
    const float l = std::sqrt(env.distance + o.distance) * c;
    if (move.up || move.down || move.left || move.right) {
      // When the total pitch is below zero, forward and back swap.
      const float s = env.pitch + o.pitch < 0.0f ? -1.0f : 1.0f;
      const float x = move.right ? 1.0f : move.left ? -1.0f : 0.0f;
      const float z = move.up ? s : move.down ? -s : 0.0f;
      // Direction comes from an angle, so a diagonal step has the same length as a straight one.
      // Adding the working yaw makes it relative to the current view.
      const float theta = std::atan2(x, z) + v.working.yaw;
      o.x += l * std::sin(theta);
      o.z += l * std::cos(theta);
    }
    if (move.raise) o.y += l;
    if (move.lower) o.y -= l;
  }

  if (turn.reset) {
    if (!target_zero(*v.offset)) {
      graphic::raw_camera_t& o = copy_on_write(v.offset);
      o.yaw = o.pitch = o.distance = 0.0f;
    } else {
      v.offset = graphic::null_camera();
    }
  } else if (turn.any()) {
    graphic::raw_camera_t& o = copy_on_write(v.offset);
    if (turn.left) o.yaw += c;
    if (turn.right) o.yaw -= c;
    if (turn.up || turn.down) {
      const float p = env.pitch + o.pitch + (turn.up ? c : -c);
      // The limit applies to the total pitch, and the field's part is then taken off: a clamped
      // total of 1.2 over a field pitch of 0.5 stores 0.7.
      o.pitch = std::clamp(p, -kMaxPitch, kMaxPitch) - env.pitch;
    }
    if (turn.raise || turn.lower) {
      float r = std::sqrt(env.distance + o.distance);
      // Zoom scales the root of the distance. With c at 0.02, k is 1.01, and raising takes
      // distance 100 to (10 / 1.01) squared, about 98. Lowering multiplies by the same factor and
      // undoes it, unless the minimum was reached.
      const float k = c * 0.5f + 1.0f;
      r = turn.raise ? r / k : r * k;
      // The minimum, too, holds for the total distance, so the stored offset can be negative.
      o.distance = std::max(r * r, kMinDistance) - env.distance;
    }
  }
}

}  // namespace plovik::core
