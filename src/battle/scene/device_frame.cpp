#include "battle/scene/device_frame.h"

#include <algorithm>

#include "framework/input/di_application.h"

namespace plovik::battle {

namespace device_frame_local {

constexpr uint8_t kDown = 0x80;

// Marks keys and pointer buttons pressed since the last read as down: a
// press let go again before the poll would otherwise never be seen.
void mark_taps(const DIApplication& devices, device_frame_t& frame) {
  const uint32_t end = devices.ChangeCount();
  uint32_t serial = frame.change_mark;
  // Changes written over since the last read are lost anyway.
  if (end - serial > kInputChangeHistory) serial = end - kInputChangeHistory;
  DIInputChange change{};
  for (; serial != end; ++serial) {
    if (!devices.ChangeAt(serial, &change) || !change.down) continue;
    if (change.device == DIAPP_KEYBOARD) {
      frame.keys[change.code] |= kDown;
    } else if (change.device == DIAPP_MOUSE && change.code < frame.buttons.size()) {
      frame.buttons[change.code] |= kDown;
    }
  }
  frame.change_mark = end;
}

}  // namespace device_frame_local
using namespace device_frame_local;

void read_device_frame(const DIApplication* devices, device_frame_t& frame) {
  if (!devices) {
    frame = device_frame_t{};
    return;
  }
  if (frame.poll == devices->poll_count) return;
  const bool first = frame.poll == 0;
  frame.poll = devices->poll_count;
  frame.keys_previous = frame.keys;
  frame.buttons_previous = frame.buttons;
  frame.pad_previous = frame.pad;
  std::copy(std::begin(devices->keys), std::end(devices->keys), frame.keys.begin());
  std::copy(std::begin(devices->mouse.buttons), std::end(devices->mouse.buttons), frame.buttons.begin());
  // The pad's buttons in DirectInput numbering; an XInput pad's are mapped
  // into the same numbering by its poll.
  std::copy_n(std::begin(devices->pad_state.js.rgbButtons), frame.pad.size(), frame.pad.begin());
  frame.pad_present = devices->pad != nullptr || devices->xinput != nullptr;
  // The two shortcut modifiers: an XInput pad's triggers (bits 16 and 17 of
  // its button word); a DirectInput pad has none.
  frame.pad_flags = devices->xinput ? (devices->xinput->current.buttons & 0x30000u) : 0u;
  if (first) {
    // Nothing read before: what is down now was not pressed at this poll,
    // and older changes are not this poll's taps.
    frame.keys_previous = frame.keys;
    frame.buttons_previous = frame.buttons;
    frame.pad_previous = frame.pad;
    frame.change_mark = devices->ChangeCount();
    return;
  }
  mark_taps(*devices, frame);
}

const device_frame_t& read_device_frame() {
  static device_frame_t frame;
  critical_section_t::scoped_t guard(InputLock());
  read_device_frame(g_DIApplication, frame);
  return frame;
}

}  // namespace plovik::battle
