/*
 * Checks the DirectInput 8 keyboard device as it is fed by SDL events: the scan code table, the
 * state read, the buffered read, the focus rules and the error codes. Tests push synthetic key
 * events into SDL's queue, test_input::pump delivers them, and a read then shows the result, so
 * the order is push, pump, read. The plain fixture opens the device but leaves the cooperative
 * level and Acquire to the test. The buffered fixture adds a background level and prints records
 * as short strings, so that order and content are compared in one step.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "focused_window.h"
#include "platform/dinput/backend/input_events.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/key_state.h"
#include "support/sdl_events.h"

namespace keyboard_test {

struct scancode_case_t {
  SDL_Scancode scancode;
  uint8_t dik;
};

// Each row pairs a key position with the code expected for it. The rows include left and right
// twins and keypad keys next to their main-block namesakes, which are easy to mix up in a table.
TEST(DikFromScancodeTest, MapsThePhysicalKeysToTheirScanCodes) {
  const scancode_case_t cases[] = {
      {SDL_SCANCODE_A, DIK_A},
      {SDL_SCANCODE_Z, DIK_Z},
      {SDL_SCANCODE_Y, DIK_Y},
      {SDL_SCANCODE_N, DIK_N},
      {SDL_SCANCODE_1, DIK_1},
      {SDL_SCANCODE_9, DIK_9},
      {SDL_SCANCODE_0, DIK_0},
      {SDL_SCANCODE_RETURN, DIK_RETURN},
      {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
      {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
      {SDL_SCANCODE_BACKSPACE, DIK_BACK},
      {SDL_SCANCODE_SPACE, DIK_SPACE},
      {SDL_SCANCODE_UP, DIK_UP},
      {SDL_SCANCODE_DOWN, DIK_DOWN},
      {SDL_SCANCODE_LEFT, DIK_LEFT},
      {SDL_SCANCODE_RIGHT, DIK_RIGHT},
      {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
      {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
      {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
      {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
      {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
      {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
      {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
      {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
      {SDL_SCANCODE_LALT, DIK_LMENU},
      {SDL_SCANCODE_RALT, DIK_RMENU},
      {SDL_SCANCODE_F1, DIK_F1},
      {SDL_SCANCODE_F2, DIK_F2},
      {SDL_SCANCODE_F10, DIK_F10},
      {SDL_SCANCODE_F11, DIK_F11},
      {SDL_SCANCODE_F12, DIK_F12},
      {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
      {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
      {SDL_SCANCODE_HOME, DIK_HOME},
      {SDL_SCANCODE_END, DIK_END},
      {SDL_SCANCODE_TAB, DIK_TAB},
      {SDL_SCANCODE_APPLICATION, DIK_APPS},
      {SDL_SCANCODE_PAUSE, DIK_PAUSE},
      {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
      {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
      {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the others, and the key's name in
    // the message tells which row failed.
    EXPECT_EQ(platform::input::DikFromScancode(c.scancode), c.dik) << SDL_GetScancodeName(c.scancode);
  }
  // Codes the game's numbers pin down.
  EXPECT_EQ(DIK_UP, 0xC8);
  // Keys that repeat an older key carry its code with the top bit set: the main Enter is 0x1C, so
  // the keypad's is 0x1C + 0x80 = 0x9C. Right control follows from left control in the same way,
  // 0x1D + 0x80 = 0x9D.
  EXPECT_EQ(DIK_NUMPADENTER, 0x9C);
  EXPECT_EQ(DIK_RCONTROL, 0x9D);
  EXPECT_EQ(DIK_APPS, 0xDD);
  // Zero means no key. The next two calls sit just outside the valid range on either side, -1
  // below and SDL_NUM_SCANCODES one past the last, so the lookup has to check both bounds.
  EXPECT_EQ(platform::input::DikFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(platform::input::DikFromScancode(-1), 0);
  EXPECT_EQ(platform::input::DikFromScancode(SDL_NUM_SCANCODES), 0);
}

// Holds one interface and one keyboard device per test. Key state outlives the device, so the
// fixture also remembers which keys to lift at the end.
class KeyboardTest : public ::testing::Test {
 protected:
  // Runs up to the data format and stops there, because the level and the acquisition are what the
  // tests vary. Each step needs the one before it, hence the ASSERTs. The closing pump clears
  // events that were still waiting, so they don't arrive in the middle of the test.
  void SetUp() override {
    void* created = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr), DI_OK);
    di_ = static_cast<IDirectInput8A*>(created);
    ASSERT_EQ(di_->CreateDevice(GUID_SysKeyboard, &keyboard_, nullptr), DI_OK);
    ASSERT_EQ(keyboard_->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    test_input::pump();
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped half way, so either pointer may still be null. The
    // device goes before the interface that created it.
    if (keyboard_) keyboard_->Release();
    if (di_) di_->Release();
    // Leave no key down for the next test.
    for (SDL_Scancode s : pressed_) test_input::key(s, false);
    // The releases above are only queued, and this delivers them.
    test_input::pump();
  }
  // Queues the event without pumping, so a test can look at the state in between. Only presses are
  // noted. A key the test released itself stays in the list and simply gets a second release at
  // teardown.
  void press(SDL_Scancode s, bool down) {
    test_input::key(s, down);
    if (down) pressed_.push_back(s);
  }
  // The keyboard format is a table of 256 bytes indexed by DIK code, so the buffer must hold 256
  // bytes.
  HRESULT read(uint8_t* keys) { return keyboard_->GetDeviceState(256, keys); }

  IDirectInput8A* di_ = nullptr;
  IDirectInputDevice8A* keyboard_ = nullptr;
  std::vector<SDL_Scancode> pressed_;
};

// Reads the same keys through the device table and through GetAsyncKeyState, since both must agree
// after a pump. The background level needs no window, which is why null is accepted here.
TEST_F(KeyboardTest, PushedKeyEventsReachTheKeyTable) {
  ASSERT_EQ(keyboard_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  uint8_t keys[256];
  press(SDL_SCANCODE_A, true);
  press(SDL_SCANCODE_RCTRL, true);
  // Events wait in SDL's queue until the pump hands them out.
  ASSERT_EQ(read(keys), DI_OK);
  // The press is queued but not delivered, so the read succeeds and still shows the key up.
  EXPECT_EQ(keys[DIK_A], 0);
  test_input::pump();
  ASSERT_EQ(read(keys), DI_OK);
  EXPECT_EQ(keys[DIK_A], 0x80);
  EXPECT_EQ(keys[DIK_RCONTROL], 0x80);
  EXPECT_EQ(keys[DIK_LCONTROL], 0);
  // The top bit, 0x8000, means the key is down now. VK_CONTROL answers for either control key,
  // while the left and right codes must tell them apart.
  EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0x8000);
  EXPECT_EQ(GetAsyncKeyState(VK_RCONTROL) & 0x8000, 0x8000);
  EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL), 0);
  EXPECT_EQ(GetAsyncKeyState('A') & 0x8000, 0x8000);
  // Counts the entries that are set in the whole table. Two keys are held, so a third would mean
  // that some event also marked a wrong index.
  int down = 0;
  for (uint8_t k : keys) down += k != 0;
  EXPECT_EQ(down, 2);
  // Only A is let go. Right control must stay down, which shows that a release touches just its
  // own entry.
  press(SDL_SCANCODE_A, false);
  test_input::pump();
  ASSERT_EQ(read(keys), DI_OK);
  EXPECT_EQ(keys[DIK_A], 0);
  EXPECT_EQ(keys[DIK_RCONTROL], 0x80);
  EXPECT_EQ(GetAsyncKeyState('A'), 0);
}

// Walks the device through its states in order: no level, level set, acquired, released. The order
// matters, because the same call gives a different answer in each state.
TEST_F(KeyboardTest, CallsCheckTheirArguments) {
  uint8_t keys[256];
  // A level needs one flag from each pair, exclusive or nonexclusive and foreground or background.
  // This one lacks the second pair, and the next one names both halves of the first.
  EXPECT_EQ(keyboard_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard_->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_BACKGROUND),
            DIERR_INVALIDPARAM);
  // The flags are valid here, but a foreground level has to follow a window's focus and there is
  // no window, so the handle is what gets refused.
  EXPECT_EQ(keyboard_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), E_HANDLE);
  // An exclusive background keyboard is refused as unsupported, although the combination is well
  // formed. The pad tests use the same flags with success.
  EXPECT_EQ(keyboard_->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_BACKGROUND), DIERR_UNSUPPORTED);
  EXPECT_EQ(keyboard_->SetDataFormat(&c_dfDIJoystick2), DIERR_INVALIDPARAM);
  ASSERT_EQ(keyboard_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
  EXPECT_EQ(read(keys), DIERR_NOTACQUIRED);
  EXPECT_EQ(keyboard_->Poll(), DIERR_NOTACQUIRED);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  // DI_NOEFFECT is a success code: acquiring twice is harmless and does not count, so the single
  // Unacquire below is enough to let go.
  EXPECT_EQ(keyboard_->Acquire(), DI_NOEFFECT);
  EXPECT_EQ(keyboard_->Poll(), DI_NOEFFECT);  // nothing to poll: the table follows events
  // One byte short of the table. The size has to match the data format.
  EXPECT_EQ(keyboard_->GetDeviceState(255, keys), DIERR_INVALIDPARAM);
  // The format is fixed while the device is acquired, even when the new one is the same as the
  // old.
  EXPECT_EQ(keyboard_->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
  EXPECT_EQ(keyboard_->Unacquire(), DI_OK);
  EXPECT_EQ(keyboard_->Unacquire(), DI_NOEFFECT);

  DIDEVCAPS caps{};
  EXPECT_EQ(keyboard_->GetCapabilities(&caps), DIERR_INVALIDPARAM);  // dwSize not set
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(keyboard_->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_KEYBOARD);
  // Other flags may be set as well, so only the attached bit is compared.
  EXPECT_EQ(caps.dwFlags & DIDC_ATTACHED, DIDC_ATTACHED);
  DIDEVICEINSTANCEA info{};
  info.dwSize = sizeof(info);
  ASSERT_EQ(keyboard_->GetDeviceInfo(&info), DI_OK);
  EXPECT_TRUE(IsEqualGUID(info.guidInstance, GUID_SysKeyboard));
}

// Takes a foreground keyboard through losing and regaining the focus. The rule under test is that
// a loss ends the acquisition, and that getting the focus back does not restore it: the program
// must call Acquire again.
TEST_F(KeyboardTest, ForegroundKeyboardFollowsTheWindowFocus) {
  focused_window_t window;
  // Must come before any set_focus call, which uses the window without checking it.
  if (!window) GTEST_SKIP() << "no offscreen video";
  uint8_t keys[256];
  ASSERT_EQ(keyboard_->SetCooperativeLevel(window.get(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  window.set_focus(false);
  // The level was accepted while the window had the focus, but the focus is checked again at
  // Acquire.
  EXPECT_EQ(keyboard_->Acquire(), DIERR_OTHERAPPHASPRIO);
  window.set_focus(true);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  press(SDL_SCANCODE_SPACE, true);
  test_input::pump();
  ASSERT_EQ(read(keys), DI_OK);
  EXPECT_EQ(keys[DIK_SPACE], 0x80);

  // Losing the focus loses the device once; then it is simply not acquired.
  window.set_focus(false);
  // The first call after the loss reports it and leaves the device unacquired, which gives the
  // second call its different answer.
  EXPECT_EQ(read(keys), DIERR_INPUTLOST);
  EXPECT_EQ(read(keys), DIERR_NOTACQUIRED);
  // The key held while the focus went reads as up once the window is back.
  window.set_focus(true);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  ASSERT_EQ(read(keys), DI_OK);
  // Space was never released by the test, so this zero comes from the focus loss clearing the key
  // and not from a release event.
  EXPECT_EQ(keys[DIK_SPACE], 0);

  // A focus that went and came back between two reads still lost the input.
  window.set_focus(false);
  window.set_focus(true);
  // The window has the focus again by now, so looking at the current focus would miss the gap. The
  // loss has to be remembered until a call reports it, and Poll does so just as a state read does.
  EXPECT_EQ(keyboard_->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(keyboard_->Acquire(), DI_OK);
}

TEST(DirectInputTest, CreationChecksVersionAndInterface) {
  // Starts as a non-null value, so the null check after the failed call proves that the function
  // cleared it.
  void* out = reinterpret_cast<void*>(1);
  // The version must match exactly: 0x0700 is too old and 0x0900 is newer than the 0x0800
  // interface, each with its own error.
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr),
            DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0900, IID_IDirectInput8A, &out, nullptr),
            DIERR_BETADIRECTINPUTVERSION);
  // A real GUID that names a device and not an interface.
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, GUID_SysKeyboard, &out, nullptr),
            DIERR_NOINTERFACE);
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, nullptr, nullptr),
            E_POINTER);
  ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
  auto* di = static_cast<IDirectInput8A*>(out);
  IDirectInputDevice8A* device = nullptr;
  // The mouse is not offered as a DirectInput device, and the output pointer stays null.
  EXPECT_EQ(di->CreateDevice(GUID_SysMouse, &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(di->GetDeviceStatus(GUID_SysKeyboard), DI_OK);
  EXPECT_EQ(di->EnumDevices(DI8DEVCLASS_ALL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
  // Creation hands out one reference, so AddRef makes two, and the two releases count down to one
  // and to zero. Nothing may use the interface after the last one.
  EXPECT_EQ(di->AddRef(), 2u);
  EXPECT_EQ(di->Release(), 1u);
  EXPECT_EQ(di->Release(), 0u);
}

// The keyboard's buffered data: every press and release in order, also a
// tap that came and went between two reads, up to the buffer's size.
class KeyboardBufferTest : public KeyboardTest {
 protected:
  // The base must run first, since it creates the keyboard. The device is left unacquired because
  // the buffer size can only be set in that state.
  void SetUp() override {
    KeyboardTest::SetUp();
    ASSERT_EQ(keyboard_->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
  }
  // DIPH_DEVICE with object 0 addresses the device as a whole, not a single key. The size counts
  // events, so a press and its release take two places.
  HRESULT set_size(DWORD size) {
    DIPROPDWORD p{};
    p.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    p.dwData = size;
    return keyboard_->SetProperty(DIPROP_BUFFERSIZE, &p.diph);
  }
  // "30+ 30-": code and press or release, oldest first.
  std::string take(HRESULT* result = nullptr, DWORD room = 64, DWORD flags = 0) {
    // The array sets the limit for room, which must not exceed 64.
    DIDEVICEOBJECTDATA data[64];
    DWORD count = room;
    const HRESULT hr = keyboard_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), data, &count, flags);
    if (result) *result = hr;
    // After a failure the array holds nothing to print, so the result is an empty string. An
    // overflow is a success code and still prints its records.
    if (FAILED(hr)) count = 0;
    std::string out;
    DWORD last_sequence = 0;
    for (DWORD i = 0; i < count; ++i) {
      if (i > 0) {
        EXPECT_GT(data[i].dwSequence, last_sequence) << "sequence numbers grow";
      }
      last_sequence = data[i].dwSequence;
      if (!out.empty()) out += ' ';
      out += std::to_string(data[i].dwOfs);
      // The high bit of the data marks a press, as it does in the state table. A press of code 30
      // becomes "30+".
      out += data[i].dwData & 0x80 ? '+' : '-';
    }
    return out;
  }
  // Pressed and released in one go, as a quick tap between two frames.
  void tap(SDL_Scancode s) {
    test_input::key(s, true);
    test_input::key(s, false);
  }
};

TEST_F(KeyboardBufferTest, PressesAndReleasesComeInOrderTapsIncluded) {
  uint8_t keys[256];
  HRESULT hr = DI_OK;
  // Without a buffer there is only the state.
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  take(&hr);
  EXPECT_EQ(hr, DIERR_NOTBUFFERED);
  EXPECT_EQ(set_size(8), DIERR_ACQUIRED) << "the size is set before acquiring";
  ASSERT_EQ(keyboard_->Unacquire(), DI_OK);
  ASSERT_EQ(set_size(8), DI_OK);
  DIPROPDWORD size{};
  size.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  ASSERT_EQ(keyboard_->GetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
  EXPECT_EQ(size.dwData, 8u);
  // What happened before the device was acquired is not its to give.
  tap(SDL_SCANCODE_B);
  test_input::pump();
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  EXPECT_EQ(take(), "");

  // The cases share one device and run in order, each starting from what the last one left. "held
  // across reads" leaves Y down, which the repeat and the release after it depend on.
  struct case_t {
    const char* what;
    std::vector<std::pair<SDL_Scancode, bool>> events;
    const char* buffered;
    uint8_t y_after;  // DIK_Y in the state afterwards
  };
  // The strings hold DIK codes in decimal: Y is 21 (0x15) and N is 49 (0x31).
  const case_t cases[] = {
      {"a tap inside one read", {{SDL_SCANCODE_Y, true}, {SDL_SCANCODE_Y, false}}, "21+ 21-", 0},
      {"two taps",
       {{SDL_SCANCODE_Y, true}, {SDL_SCANCODE_Y, false}, {SDL_SCANCODE_Y, true}, {SDL_SCANCODE_Y, false}},
       "21+ 21- 21+ 21-",
       0},
      {"held across reads", {{SDL_SCANCODE_Y, true}}, "21+", 0x80},
      {"a repeat is no change", {{SDL_SCANCODE_Y, true}}, "", 0x80},
      {"released", {{SDL_SCANCODE_Y, false}}, "21-", 0},
      {"interleaved keys",
       {{SDL_SCANCODE_N, true}, {SDL_SCANCODE_Y, true}, {SDL_SCANCODE_N, false}, {SDL_SCANCODE_Y, false}},
       "49+ 21+ 49- 21-",
       0},
  };
  for (const auto& c : cases) {
    for (const auto& [code, down] : c.events) test_input::key(code, down);
    test_input::pump();
    EXPECT_EQ(take(), c.buffered) << c.what;
    ASSERT_EQ(read(keys), DI_OK);
    // After a tap the state shows the key up, as if nothing had happened, while the buffer gave
    // both changes. That difference is the reason for buffered reads.
    EXPECT_EQ(keys[DIK_Y], c.y_after) << c.what;
  }
  EXPECT_EQ(take(), "") << "each change is given once";
}

// Uses a buffer of four events, small enough for two taps to fill it. In decimal, A is 30, B is 48
// and C is 46.
TEST_F(KeyboardBufferTest, PeekFlushAndOverflow) {
  ASSERT_EQ(set_size(4), DI_OK);
  ASSERT_EQ(keyboard_->Acquire(), DI_OK);
  tap(SDL_SCANCODE_A);
  test_input::pump();
  EXPECT_EQ(take(nullptr, 64, DIGDD_PEEK), "30+ 30-") << "a peek leaves them";
  // Takes the press and leaves the release in the buffer for the next call.
  EXPECT_EQ(take(nullptr, 1), "30+") << "no more than the room given";
  EXPECT_EQ(take(), "30-");
  // Three taps do not fit in four: the oldest are dropped and the read says so.
  tap(SDL_SCANCODE_A);
  tap(SDL_SCANCODE_B);
  tap(SDL_SCANCODE_C);
  test_input::pump();
  HRESULT hr = DI_OK;
  // Three taps make six events. The two of A are dropped, and the four of B and C stay in order.
  EXPECT_EQ(take(&hr), "48+ 48- 46+ 46-");
  EXPECT_EQ(hr, DI_BUFFEROVERFLOW);
  tap(SDL_SCANCODE_D);
  test_input::pump();
  // A null array with a count of INFINITE empties the buffer without copying. The count comes back
  // as the number removed, two for the one tap of D.
  DWORD count = INFINITE;
  EXPECT_EQ(keyboard_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0), DI_OK);
  EXPECT_EQ(count, 2u) << "a flush says how many it dropped";
  EXPECT_EQ(take(), "");
  count = 1;
  DIDEVICEOBJECTDATA one{};
  EXPECT_EQ(keyboard_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA) - 1, &one, &count, 0), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), &one, nullptr, 0), DIERR_INVALIDPARAM);
  ASSERT_EQ(keyboard_->Unacquire(), DI_OK);
  // The arguments are valid now, so the missing acquisition is what is reported.
  EXPECT_EQ(keyboard_->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), &one, &count, 0), DIERR_NOTACQUIRED);
}

TEST(DIGetErrorNameTest, NamesTheCodesTheLogShows) {
  struct name_case_t {
    HRESULT code;
    const char* name;
  };
  // Several DirectInput codes share their value with a general one, so the number alone cannot
  // tell them apart and the general name is expected, as in E_ACCESSDENIED. A code without a name
  // comes back as eight hex digits.
  const name_case_t cases[] = {
      {DI_OK, "S_OK"},
      {DIERR_INPUTLOST, "DIERR_INPUTLOST"},
      {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED"},
      {DIERR_UNPLUGGED, "DIERR_UNPLUGGED"},
      {DIERR_OTHERAPPHASPRIO, "E_ACCESSDENIED"},
      {DIERR_INVALIDPARAM, "E_INVALIDARG"},
      {DIERR_ACQUIRED, "DIERR_ACQUIRED"},
      {DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG"},
      {DIERR_OLDDIRECTINPUTVERSION, "DIERR_OLDDIRECTINPUTVERSION"},
      {E_FAIL, "E_FAIL"},
      {static_cast<HRESULT>(0x8123ABCDu), "0x8123ABCD"},
  };
  for (const auto& c : cases) EXPECT_STREQ(DIGetErrorName(c.code), c.name);
  EXPECT_EQ(DIERR_INPUTLOST, static_cast<HRESULT>(0x8007001Eu));
  EXPECT_EQ(DIERR_UNPLUGGED, static_cast<HRESULT>(0x80040209u));
}

}  // namespace keyboard_test
