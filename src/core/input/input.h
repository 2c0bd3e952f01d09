// The game control record a core updates once per step from the polled
// devices: the mouse cursor inside the scene, four direction channels with
// press and repeat events, the pads' trigger axis and the wheel; and the skip
// (fast-forward) input.
#pragma once

#include <cstdint>

#include "core/input/wheel_counter.h"

class DIApplication;

namespace plovik::input {

constexpr float kDefaultAngle = 0.0f;
constexpr double kDefaultNext = 0.0;

// A direction channel: 0 combined, 1 keys, 2 left stick, 3 right stick.
struct channel_t {
  int32_t source = -1;          // 1 keys, 2 stick, -1 idle
  int32_t dir8 = -1;            // 0 up, clockwise to 7 up-left; -1 none
  int32_t dir4 = -1;            // 0 up, 2 right, 4 down, 6 left; -1 none
  int32_t event = 0;            // 2 just pressed, 1 repeat, -1 held without event, 0 none
  float angle = kDefaultAngle;  // radians, clockwise from up
  float amount = 0;             // 1 for keys, the deflection for sticks
  double next = kDefaultNext;   // monotonic time of the next repeat

  void make_idle();
};

// The direction keys read from one key-state array.
struct key_record_t {
  uint16_t up = 0, right = 0, down = 0, left = 0;
  uint8_t keypad[8] = {};  // up, up-right, right, ... up-left

  bool any_direction() const { return up || right || down || left; }
  bool any() const;
};

// Reads the record from a 256-byte key table, with the override stacks.
key_record_t read_key_record(const uint8_t* keys);

// The rules a channel follows; `now`, `delay` and `interval` drive repeats.
struct repeat_clock_t {
  double now;
  double delay;
  double interval;
};
void apply_key_rule(channel_t& channel, const key_record_t& now, const key_record_t& before,
                    const repeat_clock_t& clock);
void apply_stick_rule(channel_t& channel, float x, float y, float before_x, float before_y,
                      const repeat_clock_t& clock);

class input_t {
 public:
  struct cursor_t {
    float position[2];  // client-area position plus 0.5; NaN before the first read
    bool inside = false;
    // Reads the mouse; counts a move when the position changed.
    void update(input_t& owner);
  };

  input_t();
  input_t(const input_t&) = delete;
  input_t& operator=(const input_t&) = delete;

  // Refreshes the record from the input devices (g_DIApplication).
  void update();
  // The same from a given device object (null: no devices).
  void update_from(const DIApplication* devices);

  // The cursor, read at most once per record update.
  const cursor_t& read_cursor();

  cursor_t cursor;
  uint32_t updates = 1;
  uint32_t cursor_read = 0;
  input_t* owner;
  channel_t channels[4];
  int32_t trigger_state = -1;  // 2 while the trigger axis is active
  float trigger = 0;           // [-1, 1], left positive
  wheel_counter_t wheel;
  uint32_t steps = 1;
  uint32_t cursor_moves = 1;
};

// The skip input is held: the newest skip binding's key or pad button, or
// without one either Control key or pad button 1 while no trigger is pressed.
bool skip_pressed();
bool skip_pressed(const DIApplication* devices);

// A pad is open: a DirectInput game controller, or an XInput pad whose port
// is not -1.
bool pad_attached();
bool pad_attached(const DIApplication* devices);

struct skip_binding_t {
  uint8_t key;     // DirectInput key code, 0 for none
  uint8_t button;  // pad button number plus 1, 0 for none
};
int32_t push_skip_binding(const skip_binding_t* binding);
bool remove_skip_binding(int32_t serial);
// The binding in force, null when none.
const skip_binding_t* current_skip_binding();

bool main_window_active();

}  // namespace plovik::input
