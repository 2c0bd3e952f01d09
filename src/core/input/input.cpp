/*
 * Turns polled device state into direction channels, a trigger axis, wheel notches and a cursor
 * position read on demand. update_from fills the right stick, left stick and key channels from the
 * current and previous polls, then the combined channel, which stays with the source that last
 * drove it. Both channel rules end in repeat, so keys and sticks time their events alike. The skip
 * input stands apart: it reads the devices directly and asks a program-wide stack of bindings,
 * newest first.
 */
#include "core/input/input.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/core_host.h"
#include "core/input/direction_keys.h"
#include "core/input/key_codes.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "platform/dinput/dinput_keys.h"

namespace plovik::input {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kTwoPi = 6.2831855f;
// Compared with the length of the deflection, not with each axis: 0.3 on both axes gives 0.424 and
// counts.
constexpr float kStickThreshold = 0.4f;
constexpr float kTriggerDeadZone = 0.1f;

bool down(const uint8_t* keys, uint8_t code) { return (keys[code] & 0x80) != 0; }

// Wraps from 0xFFFFFFFF to 1, so a remembered 0, as cursor_read starts with, never equals a live
// counter.
uint32_t next_counter(uint32_t value) {
  ++value;
  return value == 0 ? 1 : value;
}

// One axis of the DirectInput pad in [-1, 1]: each side divided by the
// magnitude of its own range end.
float pad_axis(int32_t value, int32_t minimum, int32_t maximum) {
  // With a range of -1000 to 500, -500 gives -0.5 and 250 gives 0.5. A range end of zero gives 0
  // instead of a division by zero.
  if (value < 0) return minimum != 0 ? static_cast<float>(value) / std::fabs(static_cast<float>(minimum)) : 0;
  if (value > 0) return maximum != 0 ? static_cast<float>(value) / std::fabs(static_cast<float>(maximum)) : 0;
  return 0;
}

// Called only while the input is active. With delay 0.5 and interval 0.1, a press at 10.0 gives
// event 2, then -1 until the clock passes 10.5, then 1. The next time counts from the current
// clock, so a late poll yields one repeat, not a burst.
void repeat(channel_t& channel, bool pressed_before, const repeat_clock_t& clock) {
  if (pressed_before) {
    if (clock.now > channel.next) {
      channel.event = 1;
      channel.next = clock.now + clock.interval;
    } else {
      channel.event = -1;
    }
  } else {
    channel.event = 2;
    channel.next = clock.now + clock.delay;
  }
}

struct skip_entry_t {
  int32_t serial;
  const skip_binding_t* binding;
};

std::vector<skip_entry_t>& skip_bindings() {
  static std::vector<skip_entry_t> bindings;
  return bindings;
}

}  // namespace

// Clears everything, whereas the idle branches of the two rules leave the last direction, angle
// and repeat time in place.
void channel_t::make_idle() {
  source = -1;
  dir8 = -1;
  dir4 = -1;
  event = 0;
  angle = kDefaultAngle;
  amount = 0;
  next = kDefaultNext;
}

bool key_record_t::any() const {
  if (any_direction()) return true;
  for (uint8_t b : keypad)
    if (b) return true;
  return false;
}

key_record_t read_key_record(const uint8_t* keys) {
  key_record_t r;
  const direction_key_codes_t* primary = current_direction_keys(direction_keys());
  const direction_key_codes_t* second = current_direction_keys(direction_keys_2());
  // Override order: left, up, right, down.
  const uint8_t up = primary ? primary->codes[1] : DIK_UP;
  const uint8_t left = primary ? primary->codes[0] : DIK_LEFT;
  const uint8_t down_code = primary ? primary->codes[3] : DIK_DOWN;
  const uint8_t right = primary ? primary->codes[2] : DIK_RIGHT;
  r.up = down(keys, up);
  r.left = down(keys, left);
  r.down = down(keys, down_code);
  r.right = down(keys, right);
  if (r.up && r.down) r.up = r.down = 0;
  if (r.left && r.right) r.left = r.right = 0;

  uint8_t pad[8] = {DIK_NUMPAD8, DIK_NUMPAD9, DIK_NUMPAD6, DIK_NUMPAD3,
                    DIK_NUMPAD2, DIK_NUMPAD1, DIK_NUMPAD4, DIK_NUMPAD7};
  // An override also takes over the four straight keypad slots, so numpad 8, 6, 2 and 4 stop
  // steering unless they are bound. The diagonal slots keep their numpad keys until a second
  // override exists.
  if (primary) {
    pad[0] = up;
    pad[2] = right;
    pad[4] = down_code;
    pad[6] = left;
    if (second) {
      pad[1] = second->codes[1];
      pad[3] = second->codes[2];
      pad[5] = second->codes[3];
      pad[7] = second->codes[0];
    }
  }
  int pressed = 0;
  for (int i = 0; i < 8; ++i) {
    r.keypad[i] = down(keys, pad[i]) ? 1 : 0;
    pressed += r.keypad[i];
  }
  // A keypad slot survives only when it is the sole one pressed and no direction flag is set, so
  // numpad 8 with 6 gives nothing. At most one slot is ever left for apply_key_rule.
  if (pressed > 1 || r.any_direction()) std::fill(std::begin(r.keypad), std::end(r.keypad), 0);
  return r;
}

void apply_key_rule(channel_t& channel, const key_record_t& now, const key_record_t& before,
                    const repeat_clock_t& clock) {
  // Keypad diagonals round clockwise to a straight direction: up-right becomes 2 (right), up-left
  // becomes 0 (up).
  static constexpr int32_t kPadDir4[8] = {0, 2, 2, 4, 4, 6, 6, 0};
  int keypad = -1;
  for (int i = 0; i < 8 && keypad < 0; ++i)
    if (now.keypad[i]) keypad = i;
  if (keypad >= 0) {
    channel.dir8 = keypad;
    channel.dir4 = kPadDir4[keypad];
  } else if (!now.any_direction()) {
    channel.event = 0;
    channel.amount = 0;
    channel.source = -1;
    return;
  } else {
    struct row_t {
      bool match;
      int32_t dir8;
      float angle;
    };
    // The first match wins, so the diagonals must stand before the single keys they contain. Each
    // angle is dir8 times a quarter of pi.
    const row_t rows[] = {{now.up && now.left, 7, 5.4977875f},
                          {now.up && now.right, 1, 0.7853982f},
                          {now.up != 0, 0, 0.0f},
                          {now.down && now.right, 3, 2.3561945f},
                          {now.down && now.left, 5, 3.9269908f},
                          {now.down != 0, 4, 3.1415927f},
                          {now.right != 0, 2, 1.5707964f},
                          {now.left != 0, 6, 4.712389f}};
    for (const row_t& row : rows) {
      if (!row.match) continue;
      channel.dir8 = row.dir8;
      channel.angle = row.angle;
      break;
    }
    // Here a diagonal goes to its vertical part: up with right gives 0.
    channel.dir4 = now.up ? 0 : now.down ? 4 : now.right ? 2 : 6;
  }
  // Any key held at the previous poll counts as a hold, so changing direction without letting go
  // continues the repeat timing.
  repeat(channel, before.any(), clock);
  channel.amount = 1.0f;
  channel.source = 1;
}

void apply_stick_rule(channel_t& channel, float x, float y, float before_x, float before_y,
                      const repeat_clock_t& clock) {
  const float amount = std::sqrt(x * x + y * y);
  // With x first, the angle is zero at up and grows clockwise: x 1, y 0 gives a quarter turn.
  float angle = std::atan2(x, y);
  // The negated comparison also sends a NaN deflection to idle.
  if (!(amount > kStickThreshold) || std::isnan(angle)) {
    channel.event = 0;
    channel.amount = 0;
    channel.source = -1;
    return;
  }
  channel.amount = amount;
  if (angle < 0) angle += kTwoPi;
  // A tiny negative angle can round to exactly a full turn after the addition; this brings it back
  // to 0.
  if (angle >= kTwoPi) angle -= kTwoPi;
  channel.angle = angle;
  // The offset is slightly over half a sector, so each sector starts about half a degree early.
  // Angle 6.0 gives 6.401 / 0.785 = 8.15, sector 8, which wraps to 0 (up).
  const int sector8 = static_cast<int>(std::floor((angle + 0.40142572f) / 0.7853982f));
  channel.dir8 = ((sector8 % 8) + 8) % 8;
  const int sector4 = static_cast<int>(std::floor((angle + 0.80285144f) / 1.5707964f));
  channel.dir4 = 2 * (((sector4 % 4) + 4) % 4);
  repeat(channel, std::sqrt(before_x * before_x + before_y * before_y) > kStickThreshold, clock);
  channel.source = 2;
}

input_t::input_t() : owner(this) {
  // NaN equals nothing, so the first successful cursor read counts as a move.
  cursor.position[0] = kNaN;
  cursor.position[1] = kNaN;
}

void input_t::update() { update_from(g_DIApplication); }

void input_t::update_from(const DIApplication* devices) {
  steps = next_counter(steps);
  const repeat_clock_t clock{plovik::core::host().now(), devices ? devices->repeat_delay : 0,
                             devices ? devices->repeat_interval : 0};

  if (devices && devices->xinput) {
    const auto& now = devices->xinput->current.gamepad;
    const auto& before = devices->xinput->previous.gamepad;
    apply_stick_rule(channels[3], now.sThumbRX / 32767.0f, now.sThumbRY / 32767.0f,
                     before.sThumbRX / 32767.0f, before.sThumbRY / 32767.0f, clock);
    // The two triggers cancel out: both fully pressed give 0. Within the dead zone the small value
    // stays in trigger, but trigger_state says inactive.
    const float t = (static_cast<float>(now.bLeftTrigger) - static_cast<float>(now.bRightTrigger)) / 255.0f;
    trigger = t;
    if (std::fabs(t) > kTriggerDeadZone) {
      trigger = std::clamp(t, -1.0f, 1.0f);
      trigger_state = 2;
    } else {
      trigger_state = -1;
    }
  } else {
    channels[3].make_idle();
    trigger_state = -1;
    trigger = 0;
  }

  float stick[2] = {0, 0}, stick_before[2] = {0, 0};
  if (devices) {
    stick[0] = pad_axis(devices->pad_state.js.lX, devices->pad_min, devices->pad_max);
    stick[1] = -pad_axis(devices->pad_state.js.lY, devices->pad_min, devices->pad_max);
    stick_before[0] = pad_axis(devices->pad_previous.js.lX, devices->pad_min, devices->pad_max);
    stick_before[1] = -pad_axis(devices->pad_previous.js.lY, devices->pad_min, devices->pad_max);
  }
  apply_stick_rule(channels[2], stick[0], stick[1], stick_before[0], stick_before[1], clock);

  static const uint8_t kNoKeys[256] = {};
  // A direction key tapped between two polls counts as down at this poll.
  uint8_t keys[256];
  if (devices) {
    // Marking works on a copy, so the device object's own key table stays as polled.
    std::memcpy(keys, devices->keys, sizeof keys);
    devices->MarkKeysPressedSincePoll(keys);
  }
  const key_record_t keys_now = read_key_record(devices ? keys : kNoKeys);
  const key_record_t keys_before = read_key_record(devices ? devices->keys_previous : kNoKeys);
  apply_key_rule(channels[1], keys_now, keys_before, clock);

  // The source in force is tried first, and the other only when it has gone idle, within the same
  // update. Moving the stick while keys are held thus changes nothing until they are released. If
  // the stick was already out at the previous poll, the hand-over is a hold and keeps the repeat
  // time the keys left.
  channel_t& combined = channels[0];
  if (combined.source == 1) {
    apply_key_rule(combined, keys_now, keys_before, clock);
    if (combined.source == -1)
      apply_stick_rule(combined, stick[0], stick[1], stick_before[0], stick_before[1], clock);
  } else {
    apply_stick_rule(combined, stick[0], stick[1], stick_before[0], stick_before[1], clock);
    if (combined.source == -1) apply_key_rule(combined, keys_now, keys_before, clock);
  }

  if (devices && (devices->device_flags & DIAPP_MOUSE) && devices->mouse.wheel != 0 &&
      plovik::core::host().wheel_enabled())
    wheel.update(devices);

  // This new value is what lets read_cursor read the mouse again.
  updates = next_counter(updates);
}

void input_t::cursor_t::update(input_t& owner) {
  float x = 0, y = 0;
  if (!plovik::core::host().cursor_client_position(x, y)) return;
  x += 0.5f;
  y += 0.5f;
  if (x == position[0] && y == position[1]) return;
  position[0] = x;
  position[1] = y;
  const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
  // The right and bottom edges are outside: a scene from 0 to 1280 accepts 1279 but not 1280.
  inside = SceneRect.left <= ix && ix < SceneRect.right && SceneRect.top <= iy && iy < SceneRect.bottom;
  owner.cursor_moves = next_counter(owner.cursor_moves);
}

const input_t::cursor_t& input_t::read_cursor() {
  if (cursor_read != updates) {
    // Stamped before reading, so a failed read is not retried until the next update.
    cursor_read = updates;
    cursor.update(*this);
  }
  return cursor;
}

bool skip_pressed() { return skip_pressed(g_DIApplication); }

bool pad_attached() { return pad_attached(g_DIApplication); }

bool pad_attached(const DIApplication* devices) {
  if (!devices || !(devices->device_flags & DIAPP_PAD)) return false;
  if (devices->xinput) return devices->xinput->user_index != -1;
  return devices->pad != nullptr;
}

// A binding replaces the default keys and button entirely, so Control does nothing while an
// unrelated one is in force. A pressed trigger blocks only the pad button; keys work regardless.
bool skip_pressed(const DIApplication* devices) {
  if (!devices) return false;
  const bool trigger = devices->GetTriggerState() != 0;
  auto button_down = [devices](unsigned button) {
    return button < 128 && (devices->pad_state.js.rgbButtons[button] & 0x80) != 0;
  };
  if (const skip_binding_t* binding = current_skip_binding()) {
    if (binding->key != 0) {
      const uint8_t twin = GetTwinKeyCode(binding->key);
      if (down(devices->keys, binding->key) || (twin != 0 && down(devices->keys, twin))) return true;
    }
    if (binding->button != 0 && button_down(binding->button - 1u)) return !trigger;
    return false;
  }
  if (down(devices->keys, DIK_LCONTROL) || down(devices->keys, DIK_RCONTROL)) return true;
  return button_down(1) && !trigger;
}

int32_t push_skip_binding(const skip_binding_t* binding) {
  auto& bindings = skip_bindings();
  // One above the newest serial keeps the list sorted for the binary search in
  // remove_skip_binding. After the newest entry is removed its number is given out again, so a
  // serial is good for one removal. The binding is kept by pointer and must outlive its entry.
  const int32_t serial = bindings.empty() ? 1 : bindings.back().serial + 1;
  bindings.push_back({serial, binding});
  return serial;
}

bool remove_skip_binding(int32_t serial) {
  auto& bindings = skip_bindings();
  const auto it = std::lower_bound(bindings.begin(), bindings.end(), serial,
                                   [](const skip_entry_t& e, int32_t s) { return e.serial < s; });
  if (it == bindings.end() || it->serial != serial) return false;
  bindings.erase(it);
  return true;
}

const skip_binding_t* current_skip_binding() {
  const auto& bindings = skip_bindings();
  return bindings.empty() ? nullptr : bindings.back().binding;
}

bool main_window_active() { return plovik::core::host().main_window_active(); }

}  // namespace plovik::input
