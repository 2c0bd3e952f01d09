// Raw input for the mouse: registration, WM_INPUT packets and their data.
// Packets are made from SDL mouse events (motion as relative movement, the
// five buttons, the wheel in units of 120 per notch) while a mouse is
// registered, and handed to the sink the window layer installs, which posts
// WM_INPUT to the window. A packet's handle stays readable until 256 newer
// packets have been made.
#pragma once

#include <cstdint>

#include "platform/base/win_types.h"
#include "platform/win32/messages.h"

union SDL_Event;

struct HRAWINPUT__;
using HRAWINPUT = HRAWINPUT__*;

constexpr WPARAM RIM_INPUT = 0;
constexpr WPARAM RIM_INPUTSINK = 1;

constexpr DWORD RIM_TYPEMOUSE = 0;
constexpr DWORD RIM_TYPEKEYBOARD = 1;
constexpr DWORD RIM_TYPEHID = 2;

constexpr UINT RID_INPUT = 0x10000003;
constexpr UINT RID_HEADER = 0x10000005;

constexpr DWORD RIDEV_REMOVE = 0x00000001;
constexpr DWORD RIDEV_NOLEGACY = 0x00000030;
constexpr DWORD RIDEV_INPUTSINK = 0x00000100;

constexpr USHORT HID_USAGE_PAGE_GENERIC = 0x01;
constexpr USHORT HID_USAGE_GENERIC_MOUSE = 0x02;

constexpr USHORT MOUSE_MOVE_RELATIVE = 0x00;
constexpr USHORT MOUSE_MOVE_ABSOLUTE = 0x01;

constexpr USHORT RI_MOUSE_LEFT_BUTTON_DOWN = 0x0001;
constexpr USHORT RI_MOUSE_LEFT_BUTTON_UP = 0x0002;
constexpr USHORT RI_MOUSE_RIGHT_BUTTON_DOWN = 0x0004;
constexpr USHORT RI_MOUSE_RIGHT_BUTTON_UP = 0x0008;
constexpr USHORT RI_MOUSE_MIDDLE_BUTTON_DOWN = 0x0010;
constexpr USHORT RI_MOUSE_MIDDLE_BUTTON_UP = 0x0020;
constexpr USHORT RI_MOUSE_BUTTON_4_DOWN = 0x0040;
constexpr USHORT RI_MOUSE_BUTTON_4_UP = 0x0080;
constexpr USHORT RI_MOUSE_BUTTON_5_DOWN = 0x0100;
constexpr USHORT RI_MOUSE_BUTTON_5_UP = 0x0200;
constexpr USHORT RI_MOUSE_WHEEL = 0x0400;
constexpr USHORT RI_MOUSE_HWHEEL = 0x0800;

constexpr int32_t WHEEL_DELTA = 120;

struct RAWINPUTDEVICE {
  USHORT usUsagePage;
  USHORT usUsage;
  DWORD dwFlags;
  HWND hwndTarget;
};

struct RAWINPUTHEADER {
  DWORD dwType;
  DWORD dwSize;
  HANDLE hDevice;
  WPARAM wParam;
};

struct RAWMOUSE {
  USHORT usFlags;
  union {
    ULONG ulButtons;
    struct {
      USHORT usButtonFlags;
      USHORT usButtonData;  // the wheel delta, a signed value
    };
  };
  ULONG ulRawButtons;
  LONG lLastX;
  LONG lLastY;
  ULONG ulExtraInformation;
};

struct RAWINPUT {
  RAWINPUTHEADER header;
  union {
    RAWMOUSE mouse;
  } data;
};

// The size of a complete mouse packet.
constexpr UINT kRawMousePacketSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE);

// Only the mouse (usage page 1, usage 2) can be registered; RIDEV_REMOVE
// unregisters it. FALSE with ERROR_INVALID_PARAMETER for anything else.
BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size);

// RID_INPUT copies the packet, RID_HEADER its header. A null data pointer asks
// for the size in *size and returns 0; a buffer too small, an unknown or
// expired handle or a wrong header size returns (UINT)-1 with the last error
// set (ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER).
UINT GetRawInputData(HRAWINPUT handle, UINT command, void* data, UINT* size, UINT header_size);

namespace platform::input {

// Receives each new mouse packet: the registered target window (null for
// "the focused window", the usual registration), the SDL window the event
// came from (0 when none) and the packet's handle.
using raw_input_sink_fn = void (*)(void* context, HWND target, uint32_t sdl_window_id, HRAWINPUT packet);
// One sink; a later call replaces it, a null sink drops packets.
void SetRawInputSink(raw_input_sink_fn sink, void* context);
// True while a mouse is registered.
bool RawMouseRegistered();

// Called by the layer's event listener for mouse events.
void MakeRawMousePacket(const SDL_Event& event);

}  // namespace platform::input
