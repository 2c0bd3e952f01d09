/*
 * Checks game controllers through both interfaces, DirectInput devices and XInput ports, using
 * virtual SDL pads that exist as long as their objects do. The DirectInput tests list the pads,
 * open one by its instance GUID, set its format, level and properties, then acquire it and read
 * its state. They also cover what happens when a pad is unplugged or the window loses the focus.
 * The XInput tests need no device object: they read ports by number and check which controller
 * holds which port.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "focused_window.h"
#include "platform/dinput/backend/pad_catalog.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/xinput.h"
#include "support/sdl_events.h"

namespace pads_test {

using test_input::virtual_pad_t;

// Collects the devices of a class or type into a vector. The callback is a plain function pointer
// and cannot capture, so the vector travels through the context pointer, and each entry is copied
// because the instance belongs to the caller.
std::vector<DIDEVICEINSTANCEA> enumerate(IDirectInput8A* di, DWORD type) {
  std::vector<DIDEVICEINSTANCEA> found;
  di->EnumDevices(
      type,
      [](const DIDEVICEINSTANCEA* instance, void* context) -> BOOL {
        static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
        return DIENUM_CONTINUE;
      },
      &found, DIEDFL_ATTACHEDONLY);
  return found;
}

// Holds the interface and at most one opened device. The virtual pads are locals of the tests, so
// they are already gone when TearDown releases the device.
class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    void* created = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr), DI_OK);
    di_ = static_cast<IDirectInput8A*>(created);
    test_input::pump();
  }
  void TearDown() override {
    // Tests that only enumerate never open a device.
    if (device_) device_->Release();
    di_->Release();
    test_input::pump();
  }
  // Opens the only attached game controller as the game does.
  void open_only_pad(HWND window, DWORD level) {
    auto pads = enumerate(di_, DI8DEVCLASS_GAMECTRL);
    // Also guards the index below: with no pad attached there would be no first entry.
    ASSERT_EQ(pads.size(), 1u);
    ASSERT_EQ(di_->CreateDevice(pads[0].guidInstance, &device_, nullptr), DI_OK);
    ASSERT_EQ(device_->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    // Stops short of Acquire, so that the caller can still set ranges and dead zones.
    ASSERT_EQ(device_->SetCooperativeLevel(window, level), DI_OK);
  }
  // Needs an acquired device. Poll comes first because it refreshes what GetDeviceState then
  // copies. The checks are EXPECTs, since an ASSERT cannot be used in a function that returns a
  // value.
  DIJOYSTATE2 state() {
    DIJOYSTATE2 js{};
    EXPECT_EQ(device_->Poll(), DI_OK);
    EXPECT_EQ(device_->GetDeviceState(sizeof(js), &js), DI_OK);
    return js;
  }

  IDirectInput8A* di_ = nullptr;
  IDirectInputDevice8A* device_ = nullptr;
};

// Lists devices before, during and after two pads exist. The inner block ends their lives, so the
// last check sees them unplugged.
TEST_F(PadTest, EnumerationListsAttachedPadsOnly) {
  EXPECT_TRUE(enumerate(di_, DI8DEVCLASS_GAMECTRL).empty());
  auto keyboards = enumerate(di_, DI8DEVCLASS_KEYBOARD);
  ASSERT_EQ(keyboards.size(), 1u);
  EXPECT_TRUE(IsEqualGUID(keyboards[0].guidInstance, GUID_SysKeyboard));
  {
    auto stick = virtual_pad_t::joystick(4, 8, 1, "Stick One");
    auto pad = virtual_pad_t::controller("Pad Two");
    ASSERT_TRUE(stick.ok() && pad.ok());
    auto pads = enumerate(di_, DI8DEVCLASS_GAMECTRL);
    // The pads are listed in the order they were attached, which the indexes below rely on.
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_STREQ(pads[0].tszProductName, "Stick One");
    EXPECT_STREQ(pads[0].tszInstanceName, "Stick One");
    EXPECT_EQ(GET_DIDEVICE_TYPE(pads[0].dwDevType), DI8DEVTYPE_JOYSTICK);
    EXPECT_EQ(GET_DIDEVICE_TYPE(pads[1].dwDevType), DI8DEVTYPE_GAMEPAD);
    EXPECT_EQ(GET_DIDEVICE_SUBTYPE(pads[1].dwDevType), DI8DEVTYPEGAMEPAD_STANDARD);
    EXPECT_FALSE(IsEqualGUID(pads[0].guidInstance, pads[1].guidInstance));
    // A device-type filter.
    auto gamepads = enumerate(di_, DI8DEVTYPE_GAMEPAD);
    ASSERT_EQ(gamepads.size(), 1u);
    EXPECT_STREQ(gamepads[0].tszProductName, "Pad Two");
    // The two pads and the keyboard.
    EXPECT_EQ(enumerate(di_, DI8DEVCLASS_ALL).size(), 3u);
    // Stopping early.
    int calls = 0;
    // Two pads match, but the callback asks to stop at the first, so one call is expected.
    di_->EnumDevices(
        DI8DEVCLASS_GAMECTRL,
        [](const DIDEVICEINSTANCEA*, void* c) -> BOOL {
          ++*static_cast<int*>(c);
          return DIENUM_STOP;
        },
        &calls, 0);
    EXPECT_EQ(calls, 1);
  }
  EXPECT_TRUE(enumerate(di_, DI8DEVCLASS_GAMECTRL).empty());
}

// A program can store an instance GUID and look for the same pad later. The GUID therefore must
// not depend on SDL's instance id, which changes with every connection, and must still separate
// two pads of one model.
TEST_F(PadTest, InstanceGuidFindsTheSamePadAfterAReplug) {
  GUID first, second;
  {
    auto a = virtual_pad_t::joystick(2, 4, 0, "Twin");
    auto b = virtual_pad_t::joystick(2, 4, 0, "Twin");
    auto pads = enumerate(di_, DI8DEVCLASS_GAMECTRL);
    ASSERT_EQ(pads.size(), 2u);
    first = pads[0].guidInstance;
    second = pads[1].guidInstance;
    // Identical models still get identities of their own.
    EXPECT_FALSE(IsEqualGUID(first, second));
    // The product GUID names the model, so the twins share it.
    EXPECT_TRUE(IsEqualGUID(pads[0].guidProduct, pads[1].guidProduct));
  }
  // Both twins went with the block above. The GUID is still well formed, but nothing attached
  // answers to it.
  EXPECT_EQ(di_->GetDeviceStatus(first), DIERR_DEVICENOTREG);
  IDirectInputDevice8A* gone = nullptr;
  EXPECT_EQ(di_->CreateDevice(first, &gone, nullptr), DIERR_DEVICENOTREG);
  // Plugged in again (a new SDL instance id), the stored identity opens it.
  auto again = virtual_pad_t::joystick(2, 4, 0, "Twin");
  // With one twin back, it takes the first identity again, not the second and not a new one.
  EXPECT_EQ(di_->GetDeviceStatus(first), DI_OK);
  ASSERT_EQ(di_->CreateDevice(first, &device_, nullptr), DI_OK);
  DIDEVICEINSTANCEA info{};
  info.dwSize = sizeof(info);
  ASSERT_EQ(device_->GetDeviceInfo(&info), DI_OK);
  EXPECT_TRUE(IsEqualGUID(info.guidInstance, first));
  EXPECT_STREQ(info.tszProductName, "Twin");
  // The identity survives a round trip through its 16 stored bytes.
  uint8_t bytes[16];
  GuidToBytes(first, bytes);
  EXPECT_TRUE(IsEqualGUID(GuidFromBytes(bytes), first));
  // The first field is stored low byte first, so byte 0 holds its lowest eight bits and byte 3 its
  // highest.
  EXPECT_EQ(bytes[0], static_cast<uint8_t>(first.Data1));
  EXPECT_EQ(bytes[3], static_cast<uint8_t>(first.Data1 >> 24));
}

// The second argument numbers pads of the same model. Number 0 must return SDL's GUID unchanged,
// and later numbers must alter it without touching the bytes checked below.
TEST_F(PadTest, MakeInstanceGuidKeepsTheFirstPadsGuidAndSeparatesTheRest) {
  uint8_t sdl_guid[16] = {3, 0, 0x12, 0x34, 0x5E, 0x04, 0, 0, 0x8E, 0x02, 0, 0, 0x14, 0x01, 0, 0};
  GUID g0 = platform::input::MakeInstanceGuid(sdl_guid, 0);
  EXPECT_TRUE(IsEqualGUID(g0, GuidFromBytes(sdl_guid)));
  std::vector<GUID> seen{g0};
  for (uint32_t n = 1; n < 40; ++n) {
    GUID g = platform::input::MakeInstanceGuid(sdl_guid, n);
    // Compares with all earlier results and not just the last one, so a sequence that repeats
    // after a few steps is caught as well.
    for (const GUID& other : seen) EXPECT_FALSE(IsEqualGUID(g, other)) << n;
    seen.push_back(g);
    // The vendor and product stay readable.
    uint8_t bytes[16];
    GuidToBytes(g, bytes);
    EXPECT_EQ(bytes[4], 0x5E);
    EXPECT_EQ(bytes[8], 0x8E);
  }
}

// Sets up a pad with seven axes, twelve buttons and two hats, then follows one set of raw values
// through range, dead zone and format into the state. Properties are set before Acquire, and the
// expected numbers below depend on them.
TEST_F(PadTest, StateFollowsTheVirtualPadWithRangeDeadZoneAndPov) {
  auto stick = virtual_pad_t::joystick(7, 12, 2, "State Stick");
  ASSERT_TRUE(stick.ok());
  open_only_pad(nullptr, DISCL_EXCLUSIVE | DISCL_BACKGROUND);

  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(device_->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 7u);
  EXPECT_EQ(caps.dwButtons, 12u);
  EXPECT_EQ(caps.dwPOVs, 2u);
  EXPECT_EQ(caps.dwFlags & DIDC_ATTACHED, DIDC_ATTACHED);

  // The game's way: every axis by id, -1000 to 1000.
  struct apply_t {
    // Carries the device into the callback and counts the axes visited.
    IDirectInputDevice8A* device;
    int axes = 0;
  } apply{device_};
  ASSERT_EQ(device_->EnumObjects(
                [](const DIDEVICEOBJECTINSTANCEA* object, void* context) -> BOOL {
                  auto* a = static_cast<apply_t*>(context);
                  DIPROPRANGE range{};
                  // The object's own dwType serves as its id, so each call sets the range of just
                  // the axis being listed.
                  range.diph = {sizeof(range), sizeof(DIPROPHEADER), object->dwType, DIPH_BYID};
                  range.lMin = -1000;
                  range.lMax = 1000;
                  EXPECT_EQ(a->device->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
                  ++a->axes;
                  return DIENUM_CONTINUE;
                },
                &apply, DIDFT_AXIS),
            DI_OK);
  EXPECT_EQ(apply.axes, 7);
  // Axis 2 keeps a range of its own, and axis 3 gets a dead zone.
  DIPROPRANGE z{};
  // Addresses the axis by its byte offset in the state structure: lX is at 0, lY at 4 and lZ at 8.
  // This comes after the loop, which would otherwise overwrite the range.
  z.diph = {sizeof(z), sizeof(DIPROPHEADER), 8, DIPH_BYOFFSET};
  z.lMin = 0;
  z.lMax = 100;
  ASSERT_EQ(device_->SetProperty(DIPROP_RANGE, &z.diph), DI_OK);
  DIPROPDWORD dead{};
  // Addresses axis 3 by type and instance number, the other way to name an object.
  dead.diph = {sizeof(dead), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(3), DIPH_BYID};
  // Dead zones are given in ten-thousandths of the axis travel, so 2000 is 20 percent.
  dead.dwData = 2000;
  ASSERT_EQ(device_->SetProperty(DIPROP_DEADZONE, &dead.diph), DI_OK);

  ASSERT_EQ(device_->Acquire(), DI_OK);
  // SDL axes run from -32768 to 32767, and the ends must land exactly on the ends of the range:
  // -1000 here and 1000 on the next line.
  stick.axis(0, -32768);
  stick.axis(1, 32767);
  stick.axis(2, -32768);
  stick.axis(3, 6000);   // inside a 20% dead zone
  stick.axis(4, 16384);  // half way
  stick.axis(6, 32767);  // the first slider
  stick.set_button(0, true);
  stick.set_button(11, true);
  stick.hat(0, SDL_HAT_RIGHTDOWN);
  stick.hat(1, SDL_HAT_CENTERED);
  DIJOYSTATE2 js = state();
  EXPECT_EQ(js.lX, -1000);
  EXPECT_EQ(js.lY, 1000);
  // The raw value is at its minimum, and this axis runs from 0 to 100, so zero is its low end and
  // not its centre.
  EXPECT_EQ(js.lZ, 0);
  // 20 percent of 32767 is about 6553. The raw 6000 lies below that and reads as the centre.
  EXPECT_EQ(js.lRx, 0);
  // 16384 of 32767 is half the travel from the centre, and half of 1000 is 500.
  EXPECT_EQ(js.lRy, 500);
  EXPECT_EQ(js.lRz, 0);
  // The first six axes fill lX to lRz, so axis 6 goes to the first slider.
  EXPECT_EQ(js.rglSlider[0], 1000);
  EXPECT_EQ(js.rgbButtons[0], 0x80);
  EXPECT_EQ(js.rgbButtons[1], 0);
  EXPECT_EQ(js.rgbButtons[11], 0x80);
  EXPECT_EQ(js.rgbButtons[12], 0);
  // Hats are given in hundredths of a degree clockwise from up: right and down is 135 degrees, or
  // 13500.
  EXPECT_EQ(js.rgdwPOV[0], 13500u);
  // All bits set means centred. The third hat, which this pad does not have, reads the same.
  EXPECT_EQ(js.rgdwPOV[1], 0xFFFFFFFFu);
  EXPECT_EQ(js.rgdwPOV[2], 0xFFFFFFFFu);

  DIPROPRANGE query{};
  // The range was set by offset and is read back by id, which shows that both names lead to the
  // same axis.
  query.diph = {sizeof(query), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(2), DIPH_BYID};
  ASSERT_EQ(device_->GetProperty(DIPROP_RANGE, &query.diph), DI_OK);
  EXPECT_EQ(query.lMin, 0);
  EXPECT_EQ(query.lMax, 100);
  DIPROPDWORD joystick_id{};
  joystick_id.diph = {sizeof(joystick_id), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  ASSERT_EQ(device_->GetProperty(DIPROP_JOYSTICKID, &joystick_id.diph), DI_OK);
  EXPECT_EQ(joystick_id.dwData, 0u);

  // Bad property requests.
  DIPROPRANGE empty{};
  empty.diph = {sizeof(empty), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  // A range needs its minimum below its maximum.
  empty.lMin = empty.lMax = 5;
  EXPECT_EQ(device_->SetProperty(DIPROP_RANGE, &empty.diph), DIERR_INVALIDPARAM);
  empty.diph = {sizeof(empty), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(9), DIPH_BYID};
  // The range is valid now, 5 to 10, so the refusal comes from axis 9 not existing.
  empty.lMax = 10;
  EXPECT_EQ(device_->SetProperty(DIPROP_RANGE, &empty.diph), DIERR_OBJECTNOTFOUND);
  // One above the full travel of 10000.
  dead.dwData = 10001;
  EXPECT_EQ(device_->SetProperty(DIPROP_DEADZONE, &dead.diph), DIERR_INVALIDPARAM);

  // The short format is the head of the long one.
  ASSERT_EQ(device_->Unacquire(), DI_OK);
  // The format can change only while the device is not acquired. The ranges set earlier survive
  // the change, as lX shows below.
  ASSERT_EQ(device_->SetDataFormat(&c_dfDIJoystick), DI_OK);
  ASSERT_EQ(device_->Acquire(), DI_OK);
  DIJOYSTATE small{};
  // The long structure's size no longer fits the chosen format and is refused.
  EXPECT_EQ(device_->GetDeviceState(sizeof(DIJOYSTATE2), &small), DIERR_INVALIDPARAM);
  ASSERT_EQ(device_->GetDeviceState(sizeof(small), &small), DI_OK);
  EXPECT_EQ(small.lX, -1000);
  EXPECT_EQ(small.rgbButtons[11], 0x80);
}

// An unplugged pad goes through the same steps as a lost focus: one INPUTLOST, then not acquired.
// The answer from Acquire tells the two apart, since UNPLUGGED will not be cured by regaining the
// focus.
TEST_F(PadTest, UnpluggedPadIsLostThenRefusesAcquisition) {
  auto stick = virtual_pad_t::joystick(2, 2, 0);
  ASSERT_TRUE(stick.ok());
  open_only_pad(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  ASSERT_EQ(device_->Acquire(), DI_OK);
  // Proves that the pad works before it is pulled, so the later errors come from the unplugging.
  state();
  stick.detach();
  DIJOYSTATE2 js;
  EXPECT_EQ(device_->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(device_->GetDeviceState(sizeof(js), &js), DIERR_NOTACQUIRED);
  EXPECT_EQ(device_->Acquire(), DIERR_UNPLUGGED);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  // The device object outlives the hardware. Its capabilities can still be asked for, with the
  // attached bit clear.
  ASSERT_EQ(device_->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwFlags & DIDC_ATTACHED, 0u);
}

TEST_F(PadTest, ExclusiveForegroundPadNeedsTheFocus) {
  focused_window_t window;
  if (!window) GTEST_SKIP() << "no offscreen video";
  auto stick = virtual_pad_t::joystick(2, 2, 0);
  open_only_pad(window.get(), DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  ASSERT_EQ(device_->Acquire(), DI_OK);
  stick.set_button(1, true);
  EXPECT_EQ(state().rgbButtons[1], 0x80);
  window.set_focus(false);
  EXPECT_EQ(device_->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(device_->Acquire(), DIERR_OTHERAPPHASPRIO);
  window.set_focus(true);
  // The same device object can be acquired again once the focus is back, with its format and level
  // kept.
  EXPECT_EQ(device_->Acquire(), DI_OK);
}

TEST(XInputTest, ControllersTakePortsInOrderAndKeepThem) {
  XINPUT_STATE s;
  XINPUT_CAPABILITIES caps;
  // Port 0 exists but is empty, while port 4 lies beyond the valid 0 to 3, so the two errors
  // differ.
  EXPECT_EQ(XInputGetState(0, &s), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(XInputGetState(4, &s), ERROR_BAD_ARGUMENTS);
  EXPECT_EQ(XInputGetCapabilities(0, XINPUT_FLAG_GAMEPAD, nullptr), ERROR_BAD_ARGUMENTS);
  auto first = virtual_pad_t::controller("First");
  // Attached between the two controllers, so that if it took a port, the second controller would
  // not be found at port 1.
  auto stick = virtual_pad_t::joystick(2, 2, 0);  // no XInput port for a plain joystick
  auto second = virtual_pad_t::controller("Second");
  ASSERT_TRUE(first.ok() && second.ok() && stick.ok());
  ASSERT_EQ(XInputGetCapabilities(0, XINPUT_FLAG_GAMEPAD, &caps), ERROR_SUCCESS);
  EXPECT_EQ(caps.Type, XINPUT_DEVTYPE_GAMEPAD);
  EXPECT_EQ(XInputGetCapabilities(1, XINPUT_FLAG_GAMEPAD, &caps), ERROR_SUCCESS);
  EXPECT_EQ(XInputGetCapabilities(2, XINPUT_FLAG_GAMEPAD, &caps), ERROR_DEVICE_NOT_CONNECTED);
  // A state carries no name, so a held button marks which controller answers. B stands for the
  // second here and Y for the third below.
  second.button(SDL_CONTROLLER_BUTTON_B, true);
  ASSERT_EQ(XInputGetState(1, &s), ERROR_SUCCESS);
  EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_B);

  // The first goes; the second keeps port 1, and a newcomer takes port 0.
  first.detach();
  // The gap stays open. Moving the second controller down to port 0 would change which player it
  // belongs to.
  EXPECT_EQ(XInputGetState(0, &s), ERROR_DEVICE_NOT_CONNECTED);
  ASSERT_EQ(XInputGetState(1, &s), ERROR_SUCCESS);
  EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_B);
  auto third = virtual_pad_t::controller("Third");
  third.button(SDL_CONTROLLER_BUTTON_Y, true);
  ASSERT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
  EXPECT_EQ(s.Gamepad.wButtons, XINPUT_GAMEPAD_Y);
  test_input::pump();
}

// Follows a controller from rest through single buttons to extreme axis values, checking each
// against XInput's own bits, directions and scales.
TEST(XInputTest, GamepadFollowsTheControllerTheXInputWay) {
  auto pad = virtual_pad_t::controller();
  ASSERT_TRUE(pad.ok());
  XINPUT_STATE s;
  ASSERT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
  // Kept as the reference: the packet number must hold still while the state does, and differ once
  // something has changed.
  DWORD rest_packet = s.dwPacketNumber;
  EXPECT_EQ(s.Gamepad.wButtons, 0);
  EXPECT_EQ(s.Gamepad.bLeftTrigger, 0);
  ASSERT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
  EXPECT_EQ(s.dwPacketNumber, rest_packet);  // unchanged state, same packet

  struct button_case_t {
    SDL_GameControllerButton button;
    WORD bit;
  };
  const button_case_t buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
      {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
      {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
      {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
  };
  for (const auto& c : buttons) {
    pad.button(c.button, true);
    ASSERT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
    // Compares the whole word, so a second bit set by mistake fails too. This needs the release at
    // the end of each pass.
    EXPECT_EQ(s.Gamepad.wButtons, c.bit) << c.button;
    pad.button(c.button, false);
  }
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  // SDL's vertical axis grows downward and XInput's upward, so the sign turns. The opposite of
  // -32768 is 32768, which does not fit in 16 bits, so the result is held at 32767. The next line
  // has no such problem and gives -32767.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
  pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // pulled down
  // A trigger has one direction, 0 to 255: fully pulled gives 255, and the lowest value gives 0.
  pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  ASSERT_EQ(XInputGetState(0, &s), ERROR_SUCCESS);
  EXPECT_NE(s.dwPacketNumber, rest_packet);
  EXPECT_EQ(s.Gamepad.sThumbLX, -32768);
  EXPECT_EQ(s.Gamepad.sThumbLY, 32767);
  EXPECT_EQ(s.Gamepad.sThumbRY, -32767);
  EXPECT_EQ(s.Gamepad.bLeftTrigger, 255);
  EXPECT_EQ(s.Gamepad.bRightTrigger, 0);
  test_input::pump();
}

}  // namespace
