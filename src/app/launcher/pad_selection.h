// The game pad choice of the launcher's environment page: pads on or off,
// the first pad found or one picked from the XInput ports and the attached
// DirectInput game controllers, stored in "PadEnable", "PadState" and
// "PadIdentity" under "main".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/win_types.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/xinput.h"

constexpr int IDC_ENV_PAD_ENABLE = 1080;
constexpr int IDC_ENV_PAD_MODE = 1313;
constexpr int IDC_ENV_PAD_DEVICE = 1168;

// What "PadIdentity" holds.
enum pad_identity_kind_t : int32_t {
  kPadNotAsked = 0,       // no device was asked for
  kPadNothingStored = 1,  // asked for, but no usable value is stored
  kPadXInputPort = 2,     // 4 bytes: an XInput port
  kPadDirectInput = 3,    // 16 bytes: a DirectInput instance GUID
};

struct pad_identity_t {
  uint8_t data[16] = {};
  int32_t port = 0;  // the first four bytes of data
  int32_t kind = kPadNotAsked;
};

struct xinput_pad_entry_t {
  XINPUT_CAPABILITIES capabilities;
  DWORD port;
  bool connected;
};

struct dinput_pad_entry_t {
  DIDEVICEINSTANCEA instance;
  DWORD joystick_id;
};

// The device lists of the last rebuild; the device list's item data point at
// these entries.
extern std::vector<std::unique_ptr<xinput_pad_entry_t>> XInputPadList;
extern std::vector<std::unique_ptr<dinput_pad_entry_t>> DirectInputPadList;

// Where the lists come from; tests put their own devices here. An empty
// function stands for the real call.
struct pad_source_t {
  std::function<DWORD(DWORD port, DWORD flags, XINPUT_CAPABILITIES* capabilities)> xinput_capabilities;
  std::function<HRESULT(IDirectInput8A** out)> create_direct_input;
};
void SetPadSource(pad_source_t source);

// Kind 0 when not asked; otherwise 1, or 2 / 3 by the stored value's size.
pad_identity_t LoadPadIdentity(bool asked);
// Each writes its value unless it equals the default and none is stored;
// false only when a write was tried and failed.
bool SavePadEnable(bool on);
bool SavePadState(DWORD state);
// `entry` is a device list item's data: an XInput entry writes its port as a
// DWORD, a DirectInput entry its instance GUID (REG_BINARY). Anything that is
// no entry of the current lists writes nothing (false).
bool SavePadIdentity(LPARAM entry);
void DeletePadSettings();

// Fills the pad mode list ("自動", "選ぶ") and then refreshes the lists.
void FillPadModeList(HWND page);
// Sets the pad controls from the settings and, when a pad is picked by hand,
// rebuilds the device lists and the device list control.
void RefreshPadLists(HWND page);
