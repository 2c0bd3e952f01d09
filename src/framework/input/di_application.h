// The one input object: the keyboard through DirectInput, the mouse through
// raw input and one game pad (an XInput pad or a DirectInput game controller).
// Polled once per frame and once per engine-core sub-step; keeps the current
// and the previous state of every device for edge detection, and turns every
// key and button into a press-and-repeat time that follows the system's key
// repeat settings. Other code reads the fields directly, under the input lock.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/win_types.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/raw_input.h"
#include "platform/dinput/xinput.h"
#include "plib/critical_section.h"
#include "plib/setting.h"

// Mouse record: movement and wheel summed since the last poll, buttons 0x80 =
// down (0 left, 1 right, 2 middle, 3 and 4 the extra buttons; 5-7 stay 0).
struct DIMouseState {
  int32_t dx;
  int32_t dy;
  int32_t wheel;
  uint8_t buttons[8];
};
static_assert(sizeof(DIMouseState) == 20);

// Pad state: DIJOYSTATE2, then the POV direction as axis values and the stick
// combined with the POV (both in the pad's axis range).
struct DIPadState {
  DIJOYSTATE2 js;
  int32_t pov_x;
  int32_t pov_y;
  int32_t stick_x;
  int32_t stick_y;
};
static_assert(sizeof(DIPadState) == 288);

// The XInput pad: its port, the gamepad now and at the previous poll, the
// button word (XInput buttons, plus 0x10000 / 0x20000 while the left / right
// trigger is past 30) and the left stick combined with the d-pad, in XInput
// units; and a repeat time per bit of the button word.
struct DIXInputRecord {
  struct snapshot_t {
    XINPUT_GAMEPAD gamepad;
    uint32_t buttons;
    int32_t stick_x;
    int32_t stick_y;
  };
  static_assert(sizeof(snapshot_t) == 24);

  int32_t user_index;
  snapshot_t current;
  snapshot_t previous;
  double repeat[32];
};

// One press or release of a key or a mouse button, kept in the order the
// devices reported them: the keyboard's buffered data read by each poll and
// the buttons of each raw input packet. A tap or a click shorter than a
// frame leaves its press and its release here even though both happened
// between two polls.
struct DIInputChange {
  uint8_t device;  // DIAPP_KEYBOARD or DIAPP_MOUSE
  uint8_t code;    // DirectInput key code, or mouse button 0-4 (swap applied)
  bool down;
  int32_t x;  // the mouse's: the pointer in the main window's client
  int32_t y;  // area when it happened; INT32_MIN for both when not known
};

// How many changes stay readable.
constexpr uint32_t kInputChangeHistory = 256;

// Device flags.
constexpr uint32_t DIAPP_KEYBOARD = 1;
constexpr uint32_t DIAPP_MOUSE = 2;
constexpr uint32_t DIAPP_PAD = 4;

// SetAcquire's device bits.
constexpr uint32_t DIAPP_ACQUIRE_KEYBOARD = 1;
constexpr uint32_t DIAPP_ACQUIRE_PAD = 4;

// The repeat slots of the combined stick's directions, in order.
enum : int { kStickLeft = 0, kStickRight = 1, kStickUp = 2, kStickDown = 3 };

class DIApplication {
 public:
  DIApplication();
  ~DIApplication();
  DIApplication(const DIApplication&) = delete;
  DIApplication& operator=(const DIApplication&) = delete;

  HRESULT Initialize(HINSTANCE instance);
  HRESULT SetKeyboardDevice();
  HRESULT SetMouseDevice();
  // A user index 0-3 selects that XInput port (even with a GUID). Without a
  // GUID and with any other index, the first XInput pad that answers, else
  // the DirectInput game controller with the lowest joystick id.
  HRESULT SetPadDevice(const GUID* instance, int32_t user_index);
  HRESULT SetPadRange();
  // devices: DIAPP_ACQUIRE_KEYBOARD and/or DIAPP_ACQUIRE_PAD. E_FAIL when
  // there is no input object.
  static HRESULT SetAcquire(uint32_t devices, bool acquire);
  HRESULT Poll();
  HRESULT UpdateMouseButtons();
  // WM_INPUT; always 1.
  LRESULT OnRawInput(HRAWINPUT input);
  // Records one change (the polls and OnRawInput do; tests feed it).
  void AddChange(const DIInputChange& change);
  // The number of changes recorded so far: the serial number of the next.
  uint32_t ChangeCount() const { return change_count_; }
  // False when that change is not made yet or has been written over.
  bool ChangeAt(uint32_t serial, DIInputChange* change) const;
  void Release();

  // Bit 0 the left, bit 1 the right analog trigger pressed; 0 without an
  // XInput pad.
  uint32_t GetTriggerState() const;
  // Down now and up at the previous poll, or pressed (and maybe let go
  // again) since it; false for codes above 255 and buttons above 127.
  bool IsKeyPushed(uint32_t code) const;
  // Pressed since the previous poll, by the keyboard's buffered changes.
  bool KeyPressedSincePoll(uint32_t code) const;
  // Sets bit 7 in `keys` (256 bytes) for every key pressed since the
  // previous poll, so a key tapped between two polls reads as down.
  void MarkKeysPressedSincePoll(uint8_t* keys) const;
  bool IsButtonPushed(uint32_t button) const;
  // Mouse button 0 (left), 1 (right) to 4 down now and up at the previous poll,
  // or clicked (and maybe let go again) since it.
  bool IsMouseButtonPushed(uint32_t button) const;

  // The state other code reads.
  IDirectInput8A* direct_input = nullptr;
  IDirectInputDevice8A* keyboard = nullptr;
  DIMouseState* mouse_accumulator = nullptr;  // filled by raw input between polls
  IDirectInputDevice8A* pad = nullptr;        // a DirectInput pad only
  uint32_t device_flags = 0;
  uint32_t poll_count = 1;           // never 0
  uint8_t mouse_button_changed = 0;  // read and cleared by the message loop
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  DIDEVCAPS keyboard_caps{};
  uint8_t keys[256]{};
  uint8_t keys_previous[256]{};
  double repeat_delay = 0;     // seconds
  double repeat_interval = 0;  // seconds
  double clock = 0;            // advanced by the caller before each poll
  DIDEVCAPS mouse_caps{};
  HANDLE event = nullptr;
  uint8_t swap_buttons = 0;
  int32_t wheel_delta = 0;      // per notch: 120 with a wheel
  int32_t wheel_threshold = 0;  // 60 with a wheel
  int32_t wheel_reset = 0;      // 59 with a wheel
  DIMouseState mouse{};
  DIMouseState mouse_previous{};
  DIDEVCAPS pad_caps{};
  uint32_t pad_button_count = 0;
  int32_t pad_min = 0;  // -1000 and 1000 once the range is set
  int32_t pad_max = 0;
  DIPadState pad_state{};
  DIPadState pad_previous{};
  int32_t stick_threshold = 500;
  DIXInputRecord* xinput = nullptr;
  double key_repeat[256]{};
  double mouse_repeat[8]{};
  double pad_repeat[128]{};
  double stick_repeat[4]{};

 private:
  HRESULT poll_locked();
  // A press of `code` on `device` among the buffered changes since the
  // previous poll.
  bool PressedSincePoll(uint8_t device, uint32_t code) const;
  // false when the pad could not be read (the result then tells why).
  bool poll_xinput(HRESULT* result);
  HRESULT poll_direct_input_pad();
  void combine_stick();
  void update_repeat_times();
  void release_pad();

  // The keyboard's buffered changes since the last poll.
  void read_key_changes();

  DIInputChange changes_[kInputChangeHistory]{};
  uint32_t change_count_ = 0;
  // The changes the last poll brought: [begin, end).
  uint32_t poll_changes_begin_ = 0;
  uint32_t poll_changes_end_ = 0;
  std::unique_ptr<DIMouseState> mouse_storage_;
  std::unique_ptr<DIXInputRecord> xinput_storage_;
};

// The global input object; null before CreateDIApplication and after
// DeleteDIApplication.
extern DIApplication* g_DIApplication;
// Guards the input object.
critical_section_t& InputLock();

// The main window, which the keyboard and the pad follow (they are read only
// while it has the focus). Start-up sets it before the devices are set up.
void SetInputWindow(HWND window);
HWND InputWindow();

// Makes the global object anew (releasing any old one) and initialises it.
HRESULT CreateDIApplication();
// Releases and deletes the global object (teardown).
void DeleteDIApplication();

// "PadEnable" (pads are used) and "PadState" (the pad was chosen by hand), as
// start-up read them.
extern int32_t PadEnable;
extern int32_t PadState;
namespace main_setting {
inline constexpr setting_t PadEnable{"PadEnable", &::PadEnable, 1, 0, 1};
inline constexpr setting_t PadState{"PadState", &::PadState, 0, 0, 1};
// The chosen pad, binary: 4 bytes (an XInput port) or 16 (a DirectInput
// instance GUID).
inline constexpr char PadIdentity[] = "PadIdentity";
}  // namespace main_setting

// Opens the pad the settings choose: with "PadEnable" on, the pad named by
// "PadIdentity" when "PadState" is set (4 bytes: an XInput port; 16 bytes: a
// DirectInput instance GUID), else, or when that fails, the first pad found.
// True when a pad is open afterwards.
bool OpenConfiguredPad();

// The pure pieces of the poll, for the tests.
namespace dinput_detail {
// Combines a stick with a second direction source (Algorithms 4).
void Combine(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t minimum, int32_t maximum, int32_t* x,
             int32_t* y);
// Key repeat delay and interval in seconds from the system's keyboard delay
// (0-3) and speed (0-31) settings.
double KeyRepeatDelay(int delay_setting);
double KeyRepeatInterval(DWORD speed_setting);
// One repeat time step for a button now and before.
double RepeatStep(double t, bool down, bool was_down, double clock, double delay, double interval);
// XInput gamepad to a pad state with range -1000..1000 (Algorithms 6).
void GamepadToPadState(const XINPUT_GAMEPAD& pad, uint32_t button_word, DIPadState* out);
}  // namespace dinput_detail
