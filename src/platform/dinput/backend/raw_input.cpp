/*
 * Turns SDL mouse events into Win32 raw input packets. RegisterRawInputDevices has to succeed
 * first, as MakeRawMousePacket ignores events while no mouse is registered. Each packet is stored
 * in a ring and its handle goes to the sink, and GetRawInputData later trades that handle for the
 * bytes. All of them share the one static raw_state_t.
 */
#include "platform/dinput/raw_input.h"

#include <SDL2/SDL.h>

#include <array>
#include <cmath>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/dinput/backend/input_events.h"

namespace platform::input {
namespace {

// A packet stays readable until 256 newer ones are made: numbers 1 and 257 both use slot 1.
constexpr size_t kRing = 256;

struct raw_state_t {
  bool mouse_registered = false;
  DWORD flags = 0;
  HWND target = nullptr;
  raw_input_sink_fn sink = nullptr;
  void* sink_context = nullptr;
  // Packets by sequence number; a handle is its sequence number, so a stale
  // handle is recognised once its slot holds a newer packet.
  std::array<RAWINPUT, kRing> ring{};
  std::array<uint64_t, kRing> seq_of{};
  // Numbers start at 1, so 0 can mean both a null handle and a slot never filled.
  uint64_t next_seq = 1;
};

raw_state_t& raw() {
  static raw_state_t s;
  return s;
}

// Stands in for the mouse's device handle.
HANDLE mouse_device_handle() { return reinterpret_cast<HANDLE>(uintptr_t{0x10001}); }

// Returns null for a handle that is zero, not issued yet or overwritten. Once packet 261 is
// stored, handle 5 fails, because slot 5 now holds 261. The pointer leads into the ring, so its
// content lasts only until the slot is reused.
const RAWINPUT* find_packet(HRAWINPUT handle) {
  auto& s = raw();
  uint64_t seq = reinterpret_cast<uintptr_t>(handle);
  if (seq == 0 || seq >= s.next_seq) return nullptr;
  size_t slot = seq % kRing;
  if (s.seq_of[slot] != seq) return nullptr;
  return &s.ring[slot];
}

USHORT wheel_data(const SDL_MouseWheelEvent& wheel) {
  // Smooth wheels report fractions of a notch; a pushed event may carry only
  // the whole count.
  float notches = wheel.preciseY != 0.0f ? wheel.preciseY : static_cast<float>(wheel.y);
  // A flipped wheel reports the opposite sign, so it is turned back before scaling. Half a notch
  // becomes 60, and one notch back becomes -120, stored as 0xFF88.
  if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  long delta = std::lround(notches * WHEEL_DELTA);
  // Clamped before narrowing: 300 notches make 36000, which would otherwise wrap to a negative
  // scroll.
  if (delta > 32767) delta = 32767;
  if (delta < -32768) delta = -32768;
  return static_cast<USHORT>(static_cast<int16_t>(delta));
}

// Returns 0 for a button raw input has no flag for, which makes the caller drop the event.
USHORT button_flags(uint8_t sdl_button, bool down) {
  USHORT bit;
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      bit = RI_MOUSE_LEFT_BUTTON_DOWN;
      break;
    case SDL_BUTTON_RIGHT:
      bit = RI_MOUSE_RIGHT_BUTTON_DOWN;
      break;
    case SDL_BUTTON_MIDDLE:
      bit = RI_MOUSE_MIDDLE_BUTTON_DOWN;
      break;
    case SDL_BUTTON_X1:
      bit = RI_MOUSE_BUTTON_4_DOWN;
      break;
    case SDL_BUTTON_X2:
      bit = RI_MOUSE_BUTTON_5_DOWN;
      break;
    default:
      return 0;
  }
  // Each button's up flag is the bit above its down flag.
  return down ? bit : static_cast<USHORT>(bit << 1);
}

}  // namespace

void SetRawInputSink(raw_input_sink_fn sink, void* context) {
  raw().sink = sink;
  raw().sink_context = context;
}

bool RawMouseRegistered() { return raw().mouse_registered; }

// Builds one packet per event that carries something to report. Events with no motion, an unknown
// button or no vertical scroll return before a number is taken, so they use no slot.
void MakeRawMousePacket(const SDL_Event& event) {
  auto& s = raw();
  if (!s.mouse_registered) return;
  RAWINPUT packet{};
  packet.header.dwType = RIM_TYPEMOUSE;
  // GetRawInputData reports and copies this many bytes for RID_INPUT.
  packet.header.dwSize = kRawMousePacketSize;
  packet.header.hDevice = mouse_device_handle();
  packet.header.wParam = RIM_INPUT;
  RAWMOUSE& m = packet.data.mouse;
  m.usFlags = MOUSE_MOVE_RELATIVE;
  uint32_t window_id = 0;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (event.motion.xrel == 0 && event.motion.yrel == 0) return;
      m.lLastX = event.motion.xrel;
      m.lLastY = event.motion.yrel;
      window_id = event.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      m.usButtonFlags = button_flags(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
      if (m.usButtonFlags == 0) return;
      window_id = event.button.windowID;
      break;
    case SDL_MOUSEWHEEL:
      m.usButtonData = wheel_data(event.wheel);
      // Also catches tiny scrolls that round to nothing: 0.004 of a notch is 0.48, which becomes
      // 0.
      if (m.usButtonData == 0) return;
      m.usButtonFlags = RI_MOUSE_WHEEL;
      window_id = event.wheel.windowID;
      break;
    default:
      return;
  }
  uint64_t seq = s.next_seq++;
  s.ring[seq % kRing] = packet;
  s.seq_of[seq % kRing] = seq;
  // The packet is stored before this call, so the sink can read the handle at once. Without a
  // sink, packets are still stored but nobody is told.
  if (s.sink) {
    s.sink(s.sink_context, s.target, window_id, reinterpret_cast<HRAWINPUT>(static_cast<uintptr_t>(seq)));
  }
}

}  // namespace platform::input

BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size) {
  if (!devices || count == 0 || size != sizeof(RAWINPUTDEVICE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The whole list is checked before anything is stored, so one bad entry leaves the earlier
  // registration untouched.
  for (UINT i = 0; i < count; ++i) {
    if (devices[i].usUsagePage != HID_USAGE_PAGE_GENERIC || devices[i].usUsage != HID_USAGE_GENERIC_MOUSE) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // A removal names no window; an input sink needs one.
    bool remove = (devices[i].dwFlags & RIDEV_REMOVE) != 0;
    if ((remove && devices[i].hwndTarget) ||
        ((devices[i].dwFlags & RIDEV_INPUTSINK) && !devices[i].hwndTarget)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  if (!platform::input::EnsureInputLayer()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto& s = platform::input::raw();
  // There is a single mouse registration, so with several entries the last one decides.
  for (UINT i = 0; i < count; ++i) {
    bool remove = (devices[i].dwFlags & RIDEV_REMOVE) != 0;
    s.mouse_registered = !remove;
    s.flags = remove ? 0 : devices[i].dwFlags;
    s.target = remove ? nullptr : devices[i].hwndTarget;
  }
  return TRUE;
}

// Meant to be called twice: with null data it stores the needed size and returns 0, then with a
// buffer it copies and returns the byte count. Failure is UINT -1, with the reason in the last
// error.
UINT GetRawInputData(HRAWINPUT handle, UINT command, void* data, UINT* size, UINT header_size) {
  constexpr UINT kFailed = static_cast<UINT>(-1);
  if (!size || header_size != sizeof(RAWINPUTHEADER) || (command != RID_INPUT && command != RID_HEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return kFailed;
  }
  const RAWINPUT* packet = platform::input::find_packet(handle);
  if (!packet) {
    SetLastError(ERROR_INVALID_HANDLE);
    return kFailed;
  }
  UINT needed = command == RID_INPUT ? packet->header.dwSize : static_cast<UINT>(sizeof(RAWINPUTHEADER));
  if (!data) {
    *size = needed;
    return 0;
  }
  if (*size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return kFailed;
  }
  // The header is at the start of the packet, so one copy serves both commands and only the length
  // differs.
  std::memcpy(data, packet, needed);
  return needed;
}
