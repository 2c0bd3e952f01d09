// The input devices as the floor's controller reads them in one sub-step:
// the keyboard's 256 DirectInput key bytes, the pointer's buttons and the
// pad's buttons, each now and at the previous poll (bit 7 = down), with the
// pad's flag word. A press and release made between two polls reads as down
// at that poll and as released at the next one, so quick taps are never lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class DIApplication;

namespace plovik::battle {

struct device_frame_t {
  std::array<uint8_t, 256> keys{};
  std::array<uint8_t, 256> keys_previous{};
  std::array<uint8_t, 8> buttons{};  // pointer buttons 0 primary, 1 secondary, 2 middle, 3, 4
  std::array<uint8_t, 8> buttons_previous{};
  std::array<uint8_t, 32> pad{};  // pad button n at index n
  std::array<uint8_t, 32> pad_previous{};
  // Bits 16 and 17: the pad's two shortcut modifiers are held.
  uint32_t pad_flags = 0;
  bool pad_present = false;
  // The device poll this frame was read at; a later read at the same poll
  // gives the same frame.
  uint32_t poll = 0;
  // The input object's change count when this frame was read: the changes
  // after it are the taps of the next poll.
  uint32_t change_mark = 0;

  static bool down(uint8_t byte) { return (byte & 0x80) != 0; }
  bool key_down(uint8_t code) const { return down(keys[code]); }
  bool key_pressed(uint8_t code) const { return down(keys[code]) && !down(keys_previous[code]); }
  bool key_released(uint8_t code) const { return !down(keys[code]) && down(keys_previous[code]); }
  bool button_down(int n) const { return down(buttons[static_cast<size_t>(n)]); }
  bool button_pressed(int n) const {
    return down(buttons[static_cast<size_t>(n)]) && !down(buttons_previous[static_cast<size_t>(n)]);
  }
};

// Reads the global input object into the frame kept for the floor: at a new
// poll the old "now" becomes "previous"; taps since the poll read as down.
// The same frame again while the poll has not changed; an empty frame
// without an input object.
const device_frame_t& read_device_frame();
// The same from a given input object into a given frame (tests and benches).
void read_device_frame(const DIApplication* devices, device_frame_t& frame);

}  // namespace plovik::battle
