/*
 * Collects keyboard, mouse and game pad input into one snapshot per poll, and keeps the snapshot
 * before it so that presses show up as differences. The keyboard comes through DirectInput, the
 * mouse through raw input packets summed between polls, and the pad through either XInput or
 * DirectInput, converted to one common state. Key and mouse button changes also go into a ring of
 * numbered records, which preserves taps too short for two snapshots to show. The input window has
 * to be set before the devices, because each device setup copies it and the poll compares it with
 * the active window. Setup, polling and release share InputLock, which they take again in nested
 * calls, so it must be recursive.
 */
#include "framework/input/di_application.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/base/registry.h"
#include "platform/dinput/key_state.h"
#include "platform/win32/active_window.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/window_class.h"
#include "plib/log.h"
#include "plib/registry.h"

// Plain alias of the object held by owner(); the two are set and cleared together under InputLock.
DIApplication* g_DIApplication = nullptr;

namespace {

std::unique_ptr<DIApplication>& owner() {
  static std::unique_ptr<DIApplication> object;
  return object;
}

HWND& input_window() {
  static HWND window = nullptr;
  return window;
}

// Key changes the keyboard buffers between two polls.
constexpr DWORD kKeyBufferSize = 64;
// Stands for "no position" in a change record: used for keys, and for clicks whose point couldn't
// be converted. Small negative numbers won't do, as they are valid client coordinates.
constexpr int32_t kNoPointer = INT32_MIN;

// Builds a failure code of facility 7 from a Win32 error: 5 becomes 0x80070005. Code 0 stays S_OK
// instead of turning into a failure.
constexpr HRESULT hresult_from_win32(DWORD code) {
  return code == 0 ? S_OK : static_cast<HRESULT>((code & 0xFFFFu) | (7u << 16) | 0x80000000u);
}

void log_failure(const char* operation, HRESULT hr) { LogPrintf("%s: %s", operation, DIGetErrorName(hr)); }

// A lost device is asked again; a bounded number of times, so a device that
// keeps reporting the loss cannot hang the program.
HRESULT acquire_device(IDirectInputDevice8A* device, bool acquire) {
  // Starting with the lost state lets the loop make its first attempt.
  HRESULT hr = DIERR_INPUTLOST;
  for (int attempt = 0; attempt < 16 && hr == DIERR_INPUTLOST; ++attempt)
    hr = acquire ? device->Acquire() : device->Unacquire();
  // E_ACCESSDENIED is what a window without the focus gets, so it is returned but not logged.
  if (FAILED(hr) && hr != E_ACCESSDENIED) log_failure("DIApplication::SetAcquire", hr);
  return hr;
}

// A POV of 0 means "up", so zeroed memory isn't neutral. All bits set means centred.
void clear_pad(DIPadState* state) {
  std::memset(state, 0, sizeof(*state));
  for (DWORD& pov : state->js.rgdwPOV) pov = 0xFFFFFFFFu;
}

const char* device_type_name(DWORD type) {
  switch (GET_DIDEVICE_TYPE(type)) {
    case 0x12:
      return "mouse";
    case 0x13:
      return "keyboard";
    case 0x14:
      return "joystick";
    case 0x15:
      return "game pad";
    case 0x16:
      return "steering type";
    case 0x17:
      return "for Flight Simulator";
    case 0x18:
      return "for 1st person";
    case 0x1A:
      return "screen pointer";
    case 0x1B:
      return "remote control device";
    case 0x1C:
      return "supplemental";
    default:
      return "unknown";
  }
}

// XInput thumb units to -1000..1000, truncating toward zero.
LONG scale_thumb(int32_t value) { return value < 0 ? value * 1000 / 32768 : value * 1000 / 32767; }

// best carries a reference that passes to whoever ran the enumeration.
struct first_pad_search_t {
  IDirectInput8A* direct_input;
  IDirectInputDevice8A* best = nullptr;
  DWORD best_id = 0;
};

// Keeps the attached device with the lowest joystick id and releases the others. With ids 3, 1, 2
// in turn, 3 is replaced by 1 and 2 is dropped. Devices that can't be created or queried are
// passed over.
BOOL find_first_pad(const DIDEVICEINSTANCEA* instance, void* context) {
  auto* search = static_cast<first_pad_search_t*>(context);
  IDirectInputDevice8A* device = nullptr;
  if (FAILED(search->direct_input->CreateDevice(instance->guidInstance, &device, nullptr)))
    return DIENUM_CONTINUE;
  DIPROPDWORD id{};
  id.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  if (FAILED(device->GetProperty(DIPROP_JOYSTICKID, &id.diph))) {
    device->Release();
    return DIENUM_CONTINUE;
  }
  if (!search->best || id.dwData < search->best_id) {
    if (search->best) search->best->Release();
    search->best = device;
    search->best_id = id.dwData;
  } else {
    device->Release();
  }
  // No id is lower than 0, so the search can end there. This line is reached only with a device in
  // best, so the initial 0 of best_id can't stop it early.
  return search->best_id == 0 ? DIENUM_STOP : DIENUM_CONTINUE;
}

// result carries an error out of the callback, since EnumObjects itself still succeeds when the
// callback stops it.
struct range_apply_t {
  IDirectInputDevice8A* device;
  LONG minimum;
  LONG maximum;
  HRESULT result = DI_OK;
};

// Sets the range of one axis, addressed by its object id. The first failure ends the enumeration,
// which can leave earlier axes changed; SetPadRange puts those back.
BOOL apply_axis_range(const DIDEVICEOBJECTINSTANCEA* object, void* context) {
  auto* apply = static_cast<range_apply_t*>(context);
  DIPROPRANGE range{};
  range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), object->dwType, DIPH_BYID};
  range.lMin = apply->minimum;
  range.lMax = apply->maximum;
  HRESULT hr = apply->device->SetProperty(DIPROP_RANGE, &range.diph);
  if (FAILED(hr)) {
    apply->result = hr;
    return DIENUM_STOP;
  }
  return DIENUM_CONTINUE;
}

}  // namespace

namespace dinput_detail {

// Merges two direction sources axis by axis, here a stick (a) and a D-pad or POV (b). A stick
// value counts only beyond a third of the range; if both count, the mean is taken.
void Combine(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t minimum, int32_t maximum, int32_t* x,
             int32_t* y) {
  // For -1000..1000 the limits are -333 and 333, so 333 doesn't count and 334 does.
  int32_t lo = minimum / 3, hi = maximum / 3;
  auto significant = [lo, hi](int32_t v) { return (v < 0 && v < lo) || (v > 0 && v > hi); };
  auto pick = [&](int32_t a, int32_t b) {
    // 900 with 1000 gives 950, and 1000 with -1000 gives 0. A weak a always yields to b, even when
    // b is 0: 200 with 0 gives 0.
    int32_t v = significant(a) ? (significant(b) ? (a + b) / 2 : a) : b;
    return std::clamp(v, minimum, maximum);
  };
  *x = pick(ax, bx);
  *y = pick(ay, by);
}

// Windows settings 0 to 3 become 0.25 to 1 second.
double KeyRepeatDelay(int delay_setting) { return (delay_setting + 1) * 0.25; }

// Setting 0 gives 1.2 / 2.5 = 0.48 s between repeats, and 31 gives 1.2 / 30 = 0.04 s.
double KeyRepeatInterval(DWORD speed_setting) { return 1.2 / (speed_setting * 27.5 / 31 + 2.5); }

// The size of t is the clock time of the next repeat, and its sign tells what happened in this
// poll: negative for a press or repeat, positive while waiting, 0 when up. Pressed at clock 10
// with delay 0.5, t is -10.5; the next poll makes it 10.5; once the clock reaches 10.5 with
// interval 0.04 it becomes -10.54.
double RepeatStep(double t, bool down, bool was_down, double clock, double delay, double interval) {
  if (down) {
    t = was_down ? std::fabs(t) : -(delay + clock);
  } else {
    t = 0;
  }
  // The next time is counted from the present clock, not from the time that was due, so a slow
  // poll isn't followed by a burst of repeats.
  if (t > 0 && clock >= t) t = -(interval + clock);
  return t;
}

// Puts an XInput pad into the DirectInput layout so that later code can treat both kinds alike.
// The caller must pass a cleared state, because with no button down the POV and buttons aren't
// written.
void GamepadToPadState(const XINPUT_GAMEPAD& pad, uint32_t button_word, DIPadState* out) {
  out->js.lX = scale_thumb(pad.sThumbLX);
  // XInput counts up as positive and DirectInput as negative, hence the changed sign.
  out->js.lY = -scale_thumb(pad.sThumbLY);
  out->js.lRx = scale_thumb(pad.sThumbRX);
  out->js.lRy = -scale_thumb(pad.sThumbRY);
  // Both triggers share one axis: left fully pressed gives 1000, right gives -1000, and both
  // together cancel to 0.
  out->js.lZ = (static_cast<LONG>(pad.bLeftTrigger) - static_cast<LONG>(pad.bRightTrigger)) * 1000 / 255;
  if (button_word == 0) return;
  WORD b = pad.wButtons;
  bool up = b & XINPUT_GAMEPAD_DPAD_UP, down = b & XINPUT_GAMEPAD_DPAD_DOWN;
  bool left = b & XINPUT_GAMEPAD_DPAD_LEFT, right = b & XINPUT_GAMEPAD_DPAD_RIGHT;
  // Opposite directions cancel, so up with down reads as neither.
  if (up && down) up = down = false;
  if (left && right) left = right = false;
  static constexpr DWORD kPov[3][3] = {
      // rows: up, neither, down; columns: left, neither, right
      {31500, 0, 4500},
      {27000, 0xFFFFFFFFu, 9000},
      {22500, 18000, 13500},
  };
  // Angles are in hundredths of a degree, clockwise from up. Up with right picks row 0, column 2,
  // which is 4500.
  out->js.rgdwPOV[0] = kPov[up ? 0 : down ? 2 : 1][left ? 0 : right ? 2 : 1];
  // The position in this table is the button number seen by the rest of the program, so its order
  // must not change.
  static constexpr WORD kButtons[10] = {XINPUT_GAMEPAD_A,
                                        XINPUT_GAMEPAD_B,
                                        XINPUT_GAMEPAD_X,
                                        XINPUT_GAMEPAD_Y,
                                        XINPUT_GAMEPAD_LEFT_SHOULDER,
                                        XINPUT_GAMEPAD_RIGHT_SHOULDER,
                                        XINPUT_GAMEPAD_BACK,
                                        XINPUT_GAMEPAD_START,
                                        XINPUT_GAMEPAD_LEFT_THUMB,
                                        XINPUT_GAMEPAD_RIGHT_THUMB};
  // 0x80 is the bit DirectInput uses for a pressed button, and the push and repeat tests look at
  // that bit.
  for (int i = 0; i < 10; ++i) out->js.rgbButtons[i] = (b & kButtons[i]) ? 0x80 : 0;
}

}  // namespace dinput_detail

critical_section_t& InputLock() {
  static critical_section_t lock;
  return lock;
}

void SetInputWindow(HWND window) { input_window() = window; }
HWND InputWindow() { return input_window(); }

// Makes the POVs centred before the first poll, in both the present and the previous state.
DIApplication::DIApplication() {
  clear_pad(&pad_state);
  clear_pad(&pad_previous);
}

// Release clears what it frees, so running it again after DeleteDIApplication has already done so
// finds nothing left.
DIApplication::~DIApplication() { Release(); }

// Replaces an existing object. When DirectInput can't be started the new object is removed again,
// so callers find either an initialized object or null.
HRESULT CreateDIApplication() {
  critical_section_t::scoped_t guard(InputLock());
  DeleteDIApplication();
  auto object = std::unique_ptr<DIApplication>(new (std::nothrow) DIApplication());
  if (!object) return E_OUTOFMEMORY;
  owner() = std::move(object);
  g_DIApplication = owner().get();
  HRESULT hr = g_DIApplication->Initialize(nullptr);
  if (FAILED(hr)) {
    // The object is of no use without DirectInput.
    owner().reset();
    g_DIApplication = nullptr;
  }
  return hr;
}

void DeleteDIApplication() {
  critical_section_t::scoped_t guard(InputLock());
  if (owner()) owner()->Release();
  owner().reset();
  g_DIApplication = nullptr;
}

HRESULT DIApplication::Initialize(HINSTANCE module) {
  instance = module;
  // DirectInput8Create returns its interface through a void pointer. direct_input is set only on
  // success, and the device setups test it for null.
  void* created = nullptr;
  HRESULT hr = DirectInput8Create(module, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr);
  if (FAILED(hr)) {
    log_failure("DIApplication::Initialize", hr);
    return hr;
  }
  direct_input = static_cast<IDirectInput8A*>(created);
  return hr;
}

// The new device is fully set up before the old one is let go, so a failure on the way leaves the
// earlier keyboard working.
HRESULT DIApplication::SetKeyboardDevice() {
  critical_section_t::scoped_t guard(InputLock());
  if (!direct_input) return E_FAIL;
  HWND main_window = InputWindow();
  IDirectInputDevice8A* device = nullptr;
  HRESULT hr = direct_input->CreateDevice(GUID_SysKeyboard, &device, nullptr);
  if (SUCCEEDED(hr)) hr = device->SetDataFormat(&c_dfDIKeyboard);
  // Foreground access ends when the window loses the focus, which is why poll_locked acquires the
  // device again.
  if (SUCCEEDED(hr)) hr = device->SetCooperativeLevel(main_window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  if (FAILED(hr)) {
    if (device) device->Release();
    log_failure("DIApplication::SetKeyboardDevice", hr);
    return hr;
  }
  // Presses and releases are buffered too, so a tap between two polls is
  // not lost; without a buffer the keyboard still gives its state.
  DIPROPDWORD buffer{};
  buffer.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  buffer.dwData = kKeyBufferSize;
  // DirectInput accepts a buffer size only while the device isn't acquired, so this has to come
  // before acquire_device.
  device->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph);
  if (keyboard) {
    keyboard->Unacquire();
    keyboard->Release();
  }
  keyboard = device;
  device_flags |= DIAPP_KEYBOARD;
  window = main_window;
  keyboard_caps = {};
  keyboard_caps.dwSize = sizeof(DIDEVCAPS);
  keyboard->GetCapabilities(&keyboard_caps);
  // Used if Windows doesn't answer: a delay of 0.5 s and a repeat every 0.04 s.
  int delay = 1;
  DWORD speed = 31;
  SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
  SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
  repeat_delay = dinput_detail::KeyRepeatDelay(delay);
  repeat_interval = dinput_detail::KeyRepeatInterval(speed);
  // A window without the focus cannot take the keyboard yet; the poll
  // acquires it once the window is active.
  acquire_device(keyboard, true);
  return S_OK;
}

// The mouse has no DirectInput device. Its packets arrive through OnRawInput, and its capabilities
// are put together from system metrics.
HRESULT DIApplication::SetMouseDevice() {
  critical_section_t::scoped_t guard(InputLock());
  // With no target window given, packets go to the window that has the keyboard focus.
  RAWINPUTDEVICE device{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, 0, nullptr};
  if (!RegisterRawInputDevices(&device, 1, sizeof(device))) {
    LogPrintf("%s: %d", "DIApplication::SetMouseDevice", static_cast<int>(GetLastError()));
    return E_FAIL;
  }
  // A second call starts with an empty accumulator, so movement not yet polled is dropped.
  mouse_storage_ = std::make_unique<DIMouseState>();
  mouse_accumulator = mouse_storage_.get();
  device_flags |= DIAPP_MOUSE;
  window = InputWindow();
  int buttons = GetSystemMetrics(SM_CMOUSEBUTTONS);
  bool wheel = GetSystemMetrics(SM_MOUSEWHEELPRESENT) != 0;
  mouse_caps = {};
  mouse_caps.dwSize = sizeof(DIDEVCAPS);
  mouse_caps.dwFlags = buttons > 0 ? DIDC_ATTACHED : 0;
  mouse_caps.dwDevType = 274;  // mouse, subtype unknown
  mouse_caps.dwAxes = wheel ? 3 : 2;
  mouse_caps.dwButtons = static_cast<DWORD>(std::max(buttons, 0));
  swap_buttons = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  // WHEEL_DELTA is 120, so a wheel gives 120, 60 and 59 for these three values. Without a wheel
  // all are 0.
  wheel_delta = wheel ? WHEEL_DELTA : 0;
  wheel_threshold = wheel ? WHEEL_DELTA / 2 : 0;
  wheel_reset = wheel ? WHEEL_DELTA / 2 - 1 : 0;
  return S_OK;
}

// Clears both kinds of pad, so a following SetPadDevice can set up one kind without the other
// remaining.
void DIApplication::release_pad() {
  if (pad) {
    pad->Unacquire();
    pad->Release();
    pad = nullptr;
  }
  xinput_storage_.reset();
  xinput = nullptr;
  device_flags &= ~DIAPP_PAD;
}

// A user_index within the XInput ports wins, then a guid. With neither, the first connected XInput
// port is taken, and failing that the DirectInput device with the lowest id. The old pad is
// released first, so a failure leaves no pad at all.
HRESULT DIApplication::SetPadDevice(const GUID* guid, int32_t user_index) {
  critical_section_t::scoped_t guard(InputLock());
  release_pad();
  // -1 becomes the largest unsigned value, so the single comparison with XUSER_MAX_COUNT also
  // catches negative indices.
  uint32_t index = static_cast<uint32_t>(user_index);
  if (!guid && index >= XUSER_MAX_COUNT) {
    XINPUT_CAPABILITIES caps;
    for (uint32_t port = 0; port < XUSER_MAX_COUNT; ++port) {
      if (XInputGetCapabilities(port, XINPUT_FLAG_GAMEPAD, &caps) == ERROR_SUCCESS) {
        index = port;
        break;
      }
    }
  }
  HWND main_window = InputWindow();
  if (index < XUSER_MAX_COUNT) {
    xinput_storage_ = std::make_unique<DIXInputRecord>();
    xinput = xinput_storage_.get();
    xinput->user_index = static_cast<int32_t>(index);
    pad_caps = {};
    pad_button_count = 0;
    XINPUT_CAPABILITIES caps;
    DWORD answer = XInputGetCapabilities(index, XINPUT_FLAG_GAMEPAD, &caps);
    // An empty port gets the same description as a connected pad, without DIDC_ATTACHED. After
    // other errors the capabilities and the button count stay 0.
    if (answer == ERROR_SUCCESS || answer == ERROR_DEVICE_NOT_CONNECTED) {
      pad_caps.dwSize = sizeof(DIDEVCAPS);
      pad_caps.dwFlags = answer == ERROR_SUCCESS ? DIDC_ATTACHED : 0;
      pad_caps.dwDevType = 533;  // game pad, standard
      // Two axes for each stick and one shared by the triggers, as GamepadToPadState fills them.
      pad_caps.dwAxes = 5;
      pad_caps.dwPOVs = 1;
      pad_caps.dwButtons = 10;
      pad_button_count = 10;
    }
    LogPrintf("XInput user index: %d", static_cast<int>(index));
    if (answer != ERROR_SUCCESS) {
      LogPrintf("Unconnected.");
    } else {
      LogPrintf("Device Type: %s (0x%02x, sub:0x%02x)", "game pad", 0x15, 0x02);
      LogPrintf("Axes: %d", static_cast<int>(pad_caps.dwAxes));
      LogPrintf("Buttons: %d", static_cast<int>(pad_caps.dwButtons));
      LogPrintf("POVs: %d", static_cast<int>(pad_caps.dwPOVs));
    }
    // An unplugged pad stays chosen and works once it is plugged in.
    device_flags |= DIAPP_PAD;
    window = main_window;
    SetPadRange();
    return S_OK;
  }

  if (!direct_input) return E_FAIL;
  IDirectInputDevice8A* device = nullptr;
  HRESULT hr = DI_OK;
  if (guid) {
    hr = direct_input->CreateDevice(*guid, &device, nullptr);
  } else {
    first_pad_search_t search{direct_input};
    hr = direct_input->EnumDevices(DI8DEVCLASS_GAMECTRL, find_first_pad, &search, DIEDFL_ATTACHEDONLY);
    // The reference held by the search passes to device, so the failure path below releases it as
    // well.
    device = search.best;
    // Finding no pad is not a failure. DIAPP_PAD stays clear, and OpenConfiguredPad tests that
    // flag besides the result.
    if (SUCCEEDED(hr) && !device) {
      LogPrintf("no devices.");
      return S_OK;
    }
  }
  DIDEVICEINSTANCEA info{};
  DIDEVCAPS caps{};
  if (SUCCEEDED(hr)) {
    info.dwSize = sizeof(info);
    hr = device->GetDeviceInfo(&info);
  }
  if (SUCCEEDED(hr)) hr = device->SetDataFormat(&c_dfDIJoystick2);
  if (SUCCEEDED(hr)) hr = device->SetCooperativeLevel(main_window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  if (SUCCEEDED(hr)) {
    caps.dwSize = sizeof(caps);
    hr = device->GetCapabilities(&caps);
  }
  if (FAILED(hr)) {
    if (device) {
      device->Unacquire();
      device->Release();
    }
    log_failure("DIApplication::SetPadDevice", hr);
    return hr;
  }
  pad_caps = caps;
  // The state has room for 128 buttons.
  pad_button_count = std::min<DWORD>(caps.dwButtons, 128);
  LogPrintf("Device Name: %s(%s)", info.tszProductName, info.tszInstanceName);
  LogPrintf("Device Type: %s (0x%02x, sub:0x%02x)", device_type_name(caps.dwDevType),
            GET_DIDEVICE_TYPE(caps.dwDevType), GET_DIDEVICE_SUBTYPE(caps.dwDevType));
  LogPrintf("Axes: %d", static_cast<int>(caps.dwAxes));
  LogPrintf("Buttons: %d", static_cast<int>(caps.dwButtons));
  LogPrintf("POVs: %d", static_cast<int>(caps.dwPOVs));
  LogPrintf("Firmware Revision: %d", static_cast<int>(caps.dwFirmwareRevision));
  LogPrintf("Hardware Revision: %d", static_cast<int>(caps.dwHardwareRevision));
  LogPrintf("Driver Version: %d", static_cast<int>(caps.dwFFDriverVersion));
  pad = device;
  device_flags |= DIAPP_PAD;
  window = main_window;
  acquire_device(pad, true);
  SetPadRange();
  return S_OK;
}

HRESULT DIApplication::SetPadRange() {
  critical_section_t::scoped_t guard(InputLock());
  // scale_thumb already delivers -1000..1000, so an XInput pad needs only the limits recorded.
  if (xinput) {
    pad_min = -1000;
    pad_max = 1000;
    return S_OK;
  }
  if (!pad) return E_FAIL;
  range_apply_t apply{pad, -1000, 1000};
  HRESULT hr = pad->EnumObjects(apply_axis_range, &apply, DIDFT_AXIS);
  // The enumeration succeeds even when its callback gave up, so the callback's own result has to
  // be looked at too.
  if (SUCCEEDED(hr)) hr = apply.result;
  if (FAILED(hr)) {
    log_failure("DIApplication::SetPadRange", hr);
    // Axes changed before the failure go back to the range the state uses.
    range_apply_t restore{pad, pad_min, pad_max};
    pad->EnumObjects(apply_axis_range, &restore, DIDFT_AXIS);
    return hr;
  }
  // Recorded only after every axis took the range. combine_stick scales the POV by these limits,
  // so they must match what the device reports.
  pad_min = -1000;
  pad_max = 1000;
  return hr;
}

// Works on the global object and does nothing for devices that aren't set. A keyboard failure
// returns before the pad is tried. The mouse has no part here, as raw input needs no acquiring.
HRESULT DIApplication::SetAcquire(uint32_t devices, bool acquire) {
  critical_section_t::scoped_t guard(InputLock());
  DIApplication* app = g_DIApplication;
  if (!app) return E_FAIL;
  if ((devices & DIAPP_ACQUIRE_KEYBOARD) && app->keyboard) {
    HRESULT hr = acquire_device(app->keyboard, acquire);
    if (FAILED(hr)) return hr;
  }
  if ((devices & DIAPP_ACQUIRE_PAD) && app->pad) {
    HRESULT hr = acquire_device(app->pad, acquire);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT DIApplication::Poll() {
  critical_section_t::scoped_t guard(InputLock());
  HRESULT result = poll_locked();
  // Missing access and an unplugged device can recur on every poll. They are returned but kept out
  // of the log.
  if (FAILED(result) && result != E_ACCESSDENIED && result != DIERR_UNPLUGGED)
    log_failure("DIApplication::Poll", result);
  return result;
}

HRESULT DIApplication::poll_locked() {
  // Skips 0 when the counter wraps, so a count of 0 occurs only before the first poll.
  if (++poll_count == 0) poll_count = 1;
  // Mouse changes came in since the last poll; the keyboard's come below.
  poll_changes_begin_ = poll_changes_end_;
  // The destructor closes this poll's range of changes on every return path, early errors
  // included. If the last range ended at serial 5 and two clicks and one key followed, this poll
  // covers serials 5, 6 and 7.
  struct mark_end_t {
    DIApplication* self;
    ~mark_end_t() { self->poll_changes_end_ = self->change_count_; }
  } mark_end{this};

  // Without a window the test is skipped and the devices are read as if it were active.
  if (window && window != GetActiveWindow()) {
    // In the background every key and button reads up, and nothing repeats.
    std::memcpy(keys_previous, keys, sizeof(keys));
    std::memset(keys, 0, sizeof(keys));
    mouse_previous = mouse;
    mouse = {};
    // Movement gathered in the background is thrown away with the buttons, so it can't arrive as
    // one jump when the window returns.
    if (mouse_accumulator) *mouse_accumulator = {};
    if (xinput) {
      xinput->previous = xinput->current;
      xinput->current = {};
    }
    // The converted state of an XInput pad goes neutral too: left as it was,
    // a button held when the window lost the focus would keep repeating.
    if (xinput || pad) {
      pad_previous = pad_state;
      clear_pad(&pad_state);
    }
    // With everything up, RepeatStep sets the repeat times to 0.
    update_repeat_times();
    return S_OK;
  }

  HRESULT result = S_OK;
  if (keyboard) {
    std::memcpy(keys_previous, keys, sizeof(keys));
    HRESULT hr = keyboard->Poll();
    // A lost keyboard gets one attempt to be acquired again, and if that works it is read within
    // the same poll.
    if (FAILED(hr)) hr = keyboard->Acquire();
    if (SUCCEEDED(hr)) hr = keyboard->GetDeviceState(sizeof(keys), keys);
    if (SUCCEEDED(hr)) read_key_changes();
    if (FAILED(hr)) {
      // Keys that can't be read count as up, so none stays stuck. Missing access or an unplugged
      // device lets the poll go on to the mouse and pad; other errors end it here, and mouse
      // movement waits in the accumulator.
      std::memset(keys, 0, sizeof(keys));
      result = hr;
      if (hr != E_ACCESSDENIED && hr != DIERR_UNPLUGGED) return result;
    }
  }

  mouse_previous = mouse;
  if (mouse_accumulator) {
    mouse = *mouse_accumulator;
    // Movement is used up by this poll, while the buttons stay because they are a state and not a
    // change.
    mouse_accumulator->dx = mouse_accumulator->dy = mouse_accumulator->wheel = 0;
    // Only the copy is swapped. The accumulator keeps the physical order, which OnRawInput and
    // UpdateMouseButtons rely on.
    if (swap_buttons) std::swap(mouse.buttons[0], mouse.buttons[1]);
  }

  bool read = true;
  if (xinput) {
    read = poll_xinput(&result);
  } else if (pad) {
    HRESULT hr = poll_direct_input_pad();
    if (FAILED(hr)) {
      // An earlier keyboard error takes precedence over the pad's.
      if (!FAILED(result)) result = hr;
      if (hr != E_ACCESSDENIED && hr != DIERR_UNPLUGGED) return result;
      read = false;
    }
  }
  // A pad that could not be read keeps its neutral stick.
  if (read && (xinput || pad)) combine_stick();
  update_repeat_times();
  return result;
}

// Empties the keyboard's buffer in batches of 16. A batch that isn't full was the last one. If a
// read fails, changes already added are kept.
void DIApplication::read_key_changes() {
  DIDEVICEOBJECTDATA data[16];
  for (;;) {
    // GetDeviceData overwrites count with the number it delivered, so it is set anew for each
    // batch.
    DWORD count = 16;
    const HRESULT hr = keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, 0);
    if (FAILED(hr)) return;
    for (DWORD i = 0; i < count; ++i) {
      // With the standard keyboard format the offset is the key code, and the record holds it in 8
      // bits.
      if (data[i].dwOfs > 255) continue;
      AddChange({DIAPP_KEYBOARD, static_cast<uint8_t>(data[i].dwOfs), (data[i].dwData & 0x80) != 0,
                 kNoPointer, kNoPointer});
    }
    if (count < 16) return;
  }
}

// The serial of a change is the count before it was added, and its slot is that serial modulo the
// ring size. A full ring overwrites its oldest entry.
void DIApplication::AddChange(const DIInputChange& change) {
  changes_[change_count_ % kInputChangeHistory] = change;
  ++change_count_;
}

// False for a serial not yet given out and for one whose slot has been overwritten. The newest
// serial is change_count_ - 1.
bool DIApplication::ChangeAt(uint32_t serial, DIInputChange* change) const {
  if (serial >= change_count_ || change_count_ - serial > kInputChangeHistory) return false;
  *change = changes_[serial % kInputChangeHistory];
  return true;
}

// Returns whether the pad was read. result is replaced only if it holds no failure yet, so a
// keyboard error survives.
bool DIApplication::poll_xinput(HRESULT* result) {
  xinput->previous = xinput->current;
  XINPUT_STATE state;
  DWORD answer = XInputGetState(static_cast<DWORD>(xinput->user_index), &state);
  pad_previous = pad_state;
  // Cleared before the read, so a failed read and a pad without buttons down both end up with a
  // centred POV.
  clear_pad(&pad_state);
  if (answer != ERROR_SUCCESS) {
    xinput->current = {};
    // An unplugged pad is no error worth a log line.
    HRESULT hr = answer == ERROR_DEVICE_NOT_CONNECTED ? S_FALSE : hresult_from_win32(answer);
    if (!FAILED(*result)) *result = hr;
    return false;
  }
  const XINPUT_GAMEPAD& g = state.Gamepad;
  DIXInputRecord::snapshot_t& now = xinput->current;
  now.gamepad = g;
  now.buttons = g.wButtons;
  // The triggers become bits 16 and 17 above the pad's own 16 button bits. They get presses and
  // repeats like buttons, and GetTriggerState reads them from there.
  if (g.bLeftTrigger > XINPUT_GAMEPAD_TRIGGER_THRESHOLD) now.buttons |= 0x10000;
  if (g.bRightTrigger > XINPUT_GAMEPAD_TRIGGER_THRESHOLD) now.buttons |= 0x20000;
  constexpr WORD kDpad = XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT |
                         XINPUT_GAMEPAD_DPAD_RIGHT;
  if ((g.wButtons & kDpad) == 0) {
    now.stick_x = g.sThumbLX;
    now.stick_y = g.sThumbLY;
  } else {
    // A D-pad direction counts as a full push of the stick. Left and right together give -1, which
    // is as good as centred.
    int32_t dx = ((g.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) ? -32768 : 0) +
                 ((g.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) ? 32767 : 0);
    int32_t dy = ((g.wButtons & XINPUT_GAMEPAD_DPAD_UP) ? 32767 : 0) +
                 ((g.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) ? -32768 : 0);
    // These values stay in XInput units with up positive, unlike the stick in pad_state, where up
    // is negative.
    dinput_detail::Combine(g.sThumbLX, g.sThumbLY, dx, dy, -32768, 32767, &now.stick_x, &now.stick_y);
  }
  dinput_detail::GamepadToPadState(g, now.buttons, &pad_state);
  return true;
}

// Tries once to acquire a lost pad and then reads it. On failure the state is made neutral,
// because a failed read says nothing about the buttons.
HRESULT DIApplication::poll_direct_input_pad() {
  pad_previous = pad_state;
  HRESULT hr = pad->Poll();
  if (FAILED(hr)) hr = pad->Acquire();
  if (SUCCEEDED(hr)) hr = pad->GetDeviceState(sizeof(DIJOYSTATE2), &pad_state.js);
  if (FAILED(hr)) clear_pad(&pad_state);
  return hr;
}

// Fills stick_x and stick_y, which the repeat times use, from the stick and the first POV
// together.
void DIApplication::combine_stick() {
  DWORD pov = pad_state.js.rgdwPOV[0];
  // Only the low word is tested, so a centred POV is recognised both as 0xFFFF and as 0xFFFFFFFF.
  if (pad_caps.dwPOVs > 0 && (pov & 0xFFFF) != 0xFFFF) {
    // POV 0 points up (negative y), angles run clockwise.
    float a = (static_cast<float>(pov) / 100.0f + 270.0f) / 360.0f * 2.0f * 3.1415927f;
    // A POV of 9000 gives 90 + 270 = 360 degrees, so cosine 1 and x at pad_max. A POV of 0 gives
    // 270 degrees, so sine -1 and y at pad_min.
    float c = std::cos(a), s = std::sin(a);
    pad_state.pov_x = static_cast<int32_t>(c * static_cast<float>(c < 0 ? -pad_min : pad_max));
    pad_state.pov_y = static_cast<int32_t>(s * static_cast<float>(s < 0 ? -pad_min : pad_max));
    dinput_detail::Combine(pad_state.js.lX, pad_state.js.lY, pad_state.pov_x, pad_state.pov_y, pad_min,
                           pad_max, &pad_state.stick_x, &pad_state.stick_y);
  } else {
    pad_state.stick_x = pad_state.js.lX;
    pad_state.stick_y = pad_state.js.lY;
    pad_state.pov_x = pad_state.pov_y = 0;
  }
}

// Moves every repeat time on by one poll. It must run after both snapshots of each device are
// settled, as it compares the present with the previous one.
void DIApplication::update_repeat_times() {
  auto step = [this](double& t, bool down, bool was_down) {
    t = dinput_detail::RepeatStep(t, down, was_down, clock, repeat_delay, repeat_interval);
  };
  for (int i = 0; i < 256; ++i) step(key_repeat[i], keys[i] & 0x80, keys_previous[i] & 0x80);
  for (int i = 0; i < 8; ++i)
    step(mouse_repeat[i], mouse.buttons[i] & 0x80, mouse_previous.buttons[i] & 0x80);
  for (int i = 0; i < 128; ++i)
    step(pad_repeat[i], pad_state.js.rgbButtons[i] & 0x80, pad_previous.js.rgbButtons[i] & 0x80);
  if (xinput) {
    for (int i = 0; i < 32; ++i) {
      uint32_t bit = 1u << i;
      step(xinput->repeat[i], xinput->current.buttons & bit, xinput->previous.buttons & bit);
    }
  }
  // A direction is new only when the stick was inside the threshold before,
  // so swinging from one side to the other does not fire the other side.
  int32_t x = pad_state.stick_x, y = pad_state.stick_y;
  // If the stick jumps from far left to far right, the right side counts as already down while its
  // time is still 0. RepeatStep leaves a 0 alone in that case, so nothing fires until the stick
  // has been inside the threshold.
  bool x_was_out = std::abs(pad_previous.stick_x) >= stick_threshold;
  bool y_was_out = std::abs(pad_previous.stick_y) >= stick_threshold;
  step(stick_repeat[kStickLeft], x <= -stick_threshold, x_was_out);
  step(stick_repeat[kStickRight], x >= stick_threshold, x_was_out);
  step(stick_repeat[kStickUp], y <= -stick_threshold, y_was_out);
  step(stick_repeat[kStickDown], y >= stick_threshold, y_was_out);
}

// Reads the buttons directly from Windows before polling, for use when packets may have been
// missed. Pending movement and wheel turns are discarded.
HRESULT DIApplication::UpdateMouseButtons() {
  critical_section_t::scoped_t guard(InputLock());
  if (mouse_accumulator) {
    DIMouseState& m = *mouse_accumulator;
    m.dx = m.dy = m.wheel = 0;
    // GetAsyncKeyState reports physical buttons, which matches the accumulator's order; the poll
    // does the swapping.
    static constexpr int kVirtualKeys[5] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    for (int i = 0; i < 5; ++i) {
      uint8_t now = (GetAsyncKeyState(kVirtualKeys[i]) & 0x8000) ? 0x80 : 0;
      if (now != m.buttons[i]) mouse_button_changed = 1;
      m.buttons[i] = now;
    }
    // These buttons have no virtual key to ask, so they are taken as up.
    for (int i = 5; i < 8; ++i) {
      if (m.buttons[i]) mouse_button_changed = 1;
      m.buttons[i] = 0;
    }
  }
  return Poll();
}

LRESULT DIApplication::OnRawInput(HRAWINPUT input) {
  // One buffer for every packet; it only grows.
  static std::unique_ptr<uint8_t[]> buffer;
  static UINT capacity = 0;
  UINT size = 0;
  // With a null buffer the call only reports the size needed, and 0 means success.
  if (GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0) return 1;
  // The 64 spare bytes save a new allocation when the next packet is slightly larger. The old
  // contents needn't be kept.
  if (size > capacity) {
    buffer = std::make_unique<uint8_t[]>(size + 64);
    capacity = size + 64;
  }
  UINT read = capacity;
  read = GetRawInputData(input, RID_INPUT, buffer.get(), &read, sizeof(RAWINPUTHEADER));
  if (read == static_cast<UINT>(-1)) return 1;
  RAWINPUT packet;
  if (read < kRawMousePacketSize || !mouse_accumulator) return 1;
  std::memcpy(&packet, buffer.get(), sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE));
  if (packet.header.dwType != RIM_TYPEMOUSE) return 1;
  const RAWMOUSE& raw = packet.data.mouse;
  DIMouseState& m = *mouse_accumulator;
  // Several packets can arrive between two polls, so movement is added up until the poll takes it.
  m.dx += raw.lLastX;
  m.dy += raw.lLastY;
  USHORT flags = raw.usButtonFlags;
  // A packet that only moves the mouse ends here, without the cost of finding the pointer
  // position.
  if (flags == 0) return 1;
  // Where the pointer was when the packet was made (the message's position).
  POINT at{kNoPointer, kNoPointer};
  const DWORD position = GetMessagePos();
  // The signed casts keep coordinates negative on a monitor to the left of or above the primary
  // one.
  POINT screen{static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
  if (window && ScreenToClient(window, &screen)) at = screen;
  for (int i = 0; i < 5; ++i) {
    // Each button has two neighbouring bits, down and then up: button 0 uses 1 and 2, button 1
    // uses 4 and 8.
    USHORT down_flag = static_cast<USHORT>(1u << (2 * i)), up_flag = static_cast<USHORT>(2u << (2 * i));
    bool changed = false;
    // Only a real change of state is recorded. A down flag for a button already held adds nothing
    // to the history.
    if ((m.buttons[i] & 0x80) && (flags & up_flag)) {
      m.buttons[i] = 0;
      changed = true;
    } else if (!(m.buttons[i] & 0x80) && (flags & down_flag)) {
      m.buttons[i] = 0x80;
      changed = true;
    }
    if (!changed) continue;
    mouse_button_changed = 1;
    // The history stores the swapped number, so that it agrees with the buttons in the polled
    // mouse state.
    const int button = swap_buttons && i < 2 ? 1 - i : i;
    AddChange({DIAPP_MOUSE, static_cast<uint8_t>(button), m.buttons[i] != 0, at.x, at.y});
  }
  // The wheel amount is a signed number in an unsigned field: without the cast, a turn of -120
  // would count as 65416.
  if (flags & RI_MOUSE_WHEEL) m.wheel += static_cast<int16_t>(raw.usButtonData);
  return 1;
}

// The devices go before the DirectInput object that created them. Each pointer is cleared after
// its release, which makes a second call harmless.
void DIApplication::Release() {
  critical_section_t::scoped_t guard(InputLock());
  if (keyboard) {
    keyboard->Unacquire();
    keyboard->Release();
    keyboard = nullptr;
  }
  if (mouse_accumulator) {
    RAWINPUTDEVICE device{HID_USAGE_PAGE_GENERIC, HID_USAGE_GENERIC_MOUSE, RIDEV_REMOVE, nullptr};
    RegisterRawInputDevices(&device, 1, sizeof(device));
    mouse_storage_.reset();
    mouse_accumulator = nullptr;
  }
  release_pad();
  if (direct_input) {
    direct_input->Release();
    direct_input = nullptr;
  }
  if (event) {
    CloseHandle(event);
    event = nullptr;
  }
  device_flags = 0;
}

// Bit 0 is the left trigger and bit 1 the right. A DirectInput pad gives 0.
uint32_t DIApplication::GetTriggerState() const { return xinput ? (xinput->current.buttons >> 16) & 3 : 0; }

// A key pressed and released between two polls is up in both snapshots; the change history still
// shows its press.
bool DIApplication::IsKeyPushed(uint32_t code) const {
  if (code >= 256) return false;
  return ((keys[code] & 0x80) && !(keys_previous[code] & 0x80)) || KeyPressedSincePoll(code);
}

bool DIApplication::PressedSincePoll(uint8_t device, uint32_t code) const {
  DIInputChange change;
  // At most the ring's size of changes is still available, so after a flood of input only the
  // newest are searched.
  const uint32_t kept = std::min(poll_changes_end_ - poll_changes_begin_, kInputChangeHistory);
  for (uint32_t serial = poll_changes_end_ - kept; serial != poll_changes_end_; ++serial)
    if (ChangeAt(serial, &change) && change.device == device && change.code == code && change.down) return true;
  return false;
}

bool DIApplication::KeyPressedSincePoll(uint32_t code) const { return PressedSincePoll(DIAPP_KEYBOARD, code); }

// marked needs 256 entries, one for each key code. Bits are only added, so marks the caller
// already set remain.
void DIApplication::MarkKeysPressedSincePoll(uint8_t* marked) const {
  DIInputChange change;
  const uint32_t kept = std::min(poll_changes_end_ - poll_changes_begin_, kInputChangeHistory);
  for (uint32_t serial = poll_changes_end_ - kept; serial != poll_changes_end_; ++serial)
    if (ChangeAt(serial, &change) && change.device == DIAPP_KEYBOARD && change.down)
      marked[change.code] |= 0x80;
}

bool DIApplication::IsMouseButtonPushed(uint32_t button) const {
  // Raw input reports five buttons, so higher numbers are never pushed.
  if (button >= 5) return false;
  if ((mouse.buttons[button] & 0x80) && !(mouse_previous.buttons[button] & 0x80)) return true;
  return PressedSincePoll(DIAPP_MOUSE, button);
}

// Compares the two polls alone. Pad buttons don't enter the change history, so a tap between polls
// isn't seen.
bool DIApplication::IsButtonPushed(uint32_t button) const {
  return button < 128 && (pad_state.js.rgbButtons[button] & 0x80) &&
         !(pad_previous.js.rgbButtons[button] & 0x80);
}

int32_t PadEnable = main_setting::PadEnable.initial;
int32_t PadState = main_setting::PadState.initial;

// Tries the stored pad first if PadState is set, and falls back to the automatic choice when
// nothing is stored or the stored pad can't be opened. True means a pad is chosen, which for an
// XInput port doesn't require it to be plugged in.
bool OpenConfiguredPad() {
  DIApplication* app = g_DIApplication;
  if (!app || StoredSetting(main_setting::PadEnable) == 0) return false;
  // Success alone isn't enough, because SetPadDevice also returns S_OK when it found no device.
  auto opened = [app](HRESULT hr) { return SUCCEEDED(hr) && (app->device_flags & DIAPP_PAD) != 0; };
  bool active = false;
  if (StoredSetting(main_setting::PadState) != 0) {
    uint8_t identity[16];
    DWORD size = 0;
    if (ReadRegistryValue(HKEY_CURRENT_USER, "main", main_setting::PadIdentity, identity, sizeof(identity),
                          &size)) {
      // The length of the stored value tells its kind: 4 bytes are an XInput port, 16 bytes a
      // device GUID. Other lengths are ignored.
      if (size == 4) {
        // The lowest byte comes first, so 02 00 00 00 is port 2.
        int32_t port = static_cast<int32_t>(identity[0] | identity[1] << 8 | identity[2] << 16 |
                                            static_cast<uint32_t>(identity[3]) << 24);
        active = opened(app->SetPadDevice(nullptr, port));
      } else if (size == 16) {
        GUID instance = GuidFromBytes(identity);
        active = opened(app->SetPadDevice(&instance, -1));
      }
    }
  }
  if (!active) active = opened(app->SetPadDevice(nullptr, -1));
  return active;
}
