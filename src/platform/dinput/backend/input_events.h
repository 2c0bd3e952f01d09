// The state the input layer keeps from SDL events: the DirectInput key table
// and the mouse buttons. SDL's own keyboard and mouse state
// is not used because events pushed with SDL_PushEvent never reach it; the
// layer's own tables see every event, real or pushed, through the event pump.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"

union SDL_Event;

namespace platform::input {

// Starts SDL's event, joystick and game controller subsystems (SDL counts
// them), sets the background-events hint for pads, registers the layer's
// listener with the event pump and starts following the focus. Returns false when SDL cannot start them.
bool EnsureInputLayer();

// The DirectInput code of an SDL scancode, 0 for keys DirectInput has none for.
uint8_t DikFromScancode(int scancode);

// 256 bytes by DirectInput code, 0x80 = down.
const uint8_t* KeyTable();
// A key going down or up, in the order the events brought them (a repeat of
// a held key is no change). The keyboard's buffered data reads these.
struct key_change_t {
  uint8_t code = 0;  // DirectInput code
  bool down = false;
  uint32_t time_ms = 0;  // the event's time
};
// The last kKeyChangeHistory changes stay readable by their serial number.
constexpr uint32_t kKeyChangeHistory = 1024;
// The serial number the next change gets (the count of changes so far).
uint32_t KeyChangeCount();
// False when that change is not made yet or has been written over.
bool KeyChangeAt(uint32_t serial, key_change_t* change);

// Mouse buttons 0 left, 1 right, 2 middle, 3 and 4 the extra buttons; true = down.
bool MouseButtonDown(int index);

// Counts joystick arrivals and removals, so pad lists refresh only when needed.
uint32_t DeviceChangeCount();

// The listener itself, exposed so tests can feed one event without the queue.
void HandleEvent(const SDL_Event& event);

}  // namespace platform::input
