/*
 * Checks the input object DIApplication and its dinput_detail helpers against fixed numbers. The
 * first tests call the helpers directly with tables of inputs. The DIApplicationTest group pushes
 * synthetic keyboard, mouse and pad events, runs one poll at a chosen clock value and compares the
 * object's fields, so no test waits for real time. The repeat slots share one encoding: zero is
 * idle, a positive value is the clock time the next repeat is due, and a negative value means the
 * event fires on this poll, with the next due time as its magnitude. The last tests store a pad
 * choice in the registry and open it through OpenConfiguredPad.
 */
#include "framework/input/di_application.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "input_fixture.h"
#include "platform/dinput/key_state.h"
#include "plib/registry.h"

namespace di_application_test {

using test_input::virtual_pad_t;

// Each delay step adds a quarter of a second, so setting 0 gives 0.25 and setting 3 gives 1.0.
TEST(KeyRepeatSettingsTest, DelayAndIntervalFollowTheSystemSettings) {
  struct delay_case_t {
    int setting;
    double seconds;
  };
  for (const auto& c : {delay_case_t{0, 0.25}, {1, 0.5}, {2, 0.75}, {3, 1.0}})
    EXPECT_DOUBLE_EQ(dinput_detail::KeyRepeatDelay(c.setting), c.seconds) << c.setting;
  // The interval runs the other way: a higher setting repeats faster. Only the two ends of the
  // scale, 0 and 31, are pinned.
  EXPECT_DOUBLE_EQ(dinput_detail::KeyRepeatInterval(0), 0.48);
  EXPECT_DOUBLE_EQ(dinput_detail::KeyRepeatInterval(31), 0.04);
}

// Walks one slot through a whole key press. The arguments are the slot's last value, down now,
// down on the previous poll, the clock, the delay and the interval; the result has to be fed back
// in on the next poll.
TEST(RepeatStepTest, PressHoldRepeatAndRelease) {
  const double delay = 0.5, interval = 0.05;
  // The press at 10.0 schedules the first repeat at 10.0 + 0.5 = 10.5 and is negative because the
  // press itself is an event.
  double t = dinput_detail::RepeatStep(0, true, false, 10.0, delay, interval);
  EXPECT_DOUBLE_EQ(t, -10.5);  // fires on this poll
  t = dinput_detail::RepeatStep(t, true, true, 10.2, delay, interval);
  EXPECT_DOUBLE_EQ(t, 10.5);  // held, waiting
  // The clock has reached the due time exactly, which is enough to fire; the next one is due at
  // 10.5 + 0.05 = 10.55.
  t = dinput_detail::RepeatStep(t, true, true, 10.5, delay, interval);
  EXPECT_DOUBLE_EQ(t, -10.55);  // first repeat
  t = dinput_detail::RepeatStep(t, true, true, 10.52, delay, interval);
  EXPECT_DOUBLE_EQ(t, 10.55);
  // At 10.6 the repeat due at 10.55 has passed, but the key is up: a release clears the slot
  // instead of firing once more.
  t = dinput_detail::RepeatStep(t, false, true, 10.6, delay, interval);
  EXPECT_EQ(t, 0.0);
  // Held without ever going down on a poll (an edge that was missed): no event.
  EXPECT_EQ(dinput_detail::RepeatStep(0, true, true, 3.0, delay, interval), 0.0);
}

// Two sources are merged per axis. A value counts only when it lies beyond a third of the range,
// so with limits of -1000 and 1000 the cut is near 333; when neither source counts the axis is 0,
// as with y in the third row, where 300 is dropped.
TEST(CombineTest, SignificantValuesWin) {
  struct combine_case_t {
    int32_t ax, ay, bx, by, x, y;
  };
  const combine_case_t cases[] = {
      {0, 0, 0, 0, 0, 0},
      {800, 0, 0, -1000, 800, -1000},       // each axis from its significant source
      {200, 300, 1000, 0, 1000, 0},         // small a values yield to b
      {900, -900, 1000, -1000, 950, -950},  // both significant: the mean
      {-333, 0, 0, 0, 0, 0},                // -333 is not below -1000 / 3
      {-334, 334, 0, 0, -334, 334},
      {5000, 0, 0, 0, 1000, 0},  // clamped into the range
  };
  for (const auto& c : cases) {
    int32_t x, y;
    // The limits come after the two input pairs, and x and y are worked out independently, so one
    // row can take x from the first source and y from the second.
    dinput_detail::Combine(c.ax, c.ay, c.bx, c.by, -1000, 1000, &x, &y);
    EXPECT_EQ(x, c.x) << c.ax << "," << c.bx;
    EXPECT_EQ(y, c.y) << c.ay << "," << c.by;
  }
}

// Converts an XInput pad record into the DirectInput style state, where axes run from -1000 to
// 1000, the hat is an angle and a pressed button is 0x80.
TEST(GamepadToPadStateTest, AxesButtonsAndPov) {
  struct axis_case_t {
    int16_t thumb;
    LONG scaled;
  };
  // The uneven 16-bit range must still end at exactly -1000 and 1000, and a thumb value of -1 has
  // to come out as 0, not as a slight push.
  for (const auto& c :
       {axis_case_t{-32768, -1000}, {32767, 1000}, {16384, 500}, {-16384, -500}, {-1, 0}, {0, 0}}) {
    XINPUT_GAMEPAD g{};
    g.sThumbLX = c.thumb;
    g.sThumbLY = c.thumb;
    g.sThumbRX = c.thumb;
    g.sThumbRY = c.thumb;
    DIPadState s{};
    dinput_detail::GamepadToPadState(g, 0, &s);
    EXPECT_EQ(s.js.lX, c.scaled) << c.thumb;
    EXPECT_EQ(s.js.lY, -c.scaled) << c.thumb;  // up is negative
    EXPECT_EQ(s.js.lRx, c.scaled);
    EXPECT_EQ(s.js.lRy, -c.scaled);
  }
  struct trigger_case_t {
    uint8_t left, right;
    LONG z;
  };
  // Both triggers share the z axis, left positive and right negative, so two full pulls cancel to
  // 0. Fractions are cut off: 128 * 1000 / 255 is 501.96 and gives 501.
  for (const auto& c : {trigger_case_t{255, 0, 1000}, {0, 255, -1000}, {255, 255, 0}, {128, 0, 501}}) {
    XINPUT_GAMEPAD g{};
    g.bLeftTrigger = c.left;
    g.bRightTrigger = c.right;
    DIPadState s{};
    dinput_detail::GamepadToPadState(g, 0, &s);
    EXPECT_EQ(s.js.lZ, c.z);
  }
  struct pov_case_t {
    WORD dpad;
    DWORD pov;
  };
  // Hat angles are hundredths of a degree clockwise from up, and 0xFFFFFFFF means centred.
  // Opposite directions cancel, so up and down with left leaves plain left, 27000.
  const pov_case_t povs[] = {
      {XINPUT_GAMEPAD_DPAD_UP, 0},
      {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT, 4500},
      {XINPUT_GAMEPAD_DPAD_RIGHT, 9000},
      {XINPUT_GAMEPAD_DPAD_RIGHT | XINPUT_GAMEPAD_DPAD_DOWN, 13500},
      {XINPUT_GAMEPAD_DPAD_DOWN, 18000},
      {XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT, 22500},
      {XINPUT_GAMEPAD_DPAD_LEFT, 27000},
      {XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_DPAD_UP, 31500},
      {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN, 0xFFFFFFFFu},
      {XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN | XINPUT_GAMEPAD_DPAD_LEFT, 27000},
      {XINPUT_GAMEPAD_A, 0xFFFFFFFFu},
  };
  for (const auto& c : povs) {
    XINPUT_GAMEPAD g{};
    g.wButtons = c.dpad;
    DIPadState s{};
    // A zeroed state would read as angle 0, which is up, so the hat is set to centred before the
    // conversion.
    s.js.rgdwPOV[0] = 0xFFFFFFFFu;
    dinput_detail::GamepadToPadState(g, c.dpad, &s);
    EXPECT_EQ(s.js.rgdwPOV[0], c.pov) << c.dpad;
  }
  XINPUT_GAMEPAD g{};
  // These three bits map to slots 0, 7 and 9. Slot 9 is the last of the ten buttons an XInput pad
  // reports, so slot 10 has to stay clear.
  g.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_START | XINPUT_GAMEPAD_RIGHT_THUMB;
  DIPadState s{};
  dinput_detail::GamepadToPadState(g, g.wButtons, &s);
  EXPECT_EQ(s.js.rgbButtons[0], 0x80);
  EXPECT_EQ(s.js.rgbButtons[1], 0);
  EXPECT_EQ(s.js.rgbButtons[7], 0x80);
  EXPECT_EQ(s.js.rgbButtons[9], 0x80);
  EXPECT_EQ(s.js.rgbButtons[10], 0);
}

// SetAcquire is static and works on the global object. Deleting that object first makes the result
// independent of which test ran before.
TEST(SetAcquireTest, FailsWithoutTheInputObject) {
  DeleteDIApplication();
  EXPECT_EQ(DIApplication::SetAcquire(DIAPP_ACQUIRE_KEYBOARD | DIAPP_ACQUIRE_PAD, true), E_FAIL);
}

using DIApplicationTest = InputFixture;

// Pins what the fixture's start-up leaves behind before the first poll; the other tests build on
// these values, above all the 0.5 second delay.
TEST_F(DIApplicationTest, SetUpFillsTheDeviceRecords) {
  EXPECT_EQ(app_->device_flags, DIAPP_KEYBOARD | DIAPP_MOUSE);
  EXPECT_EQ(app_->window, window_.get());
  // The same values as KeyRepeatDelay(1) and KeyRepeatInterval(31) give.
  EXPECT_DOUBLE_EQ(app_->repeat_delay, 0.5);
  EXPECT_DOUBLE_EQ(app_->repeat_interval, 0.04);
  EXPECT_EQ(app_->mouse_caps.dwSize, sizeof(DIDEVCAPS));
  EXPECT_EQ(app_->mouse_caps.dwDevType, 274u);
  EXPECT_EQ(app_->mouse_caps.dwAxes, 3u);
  EXPECT_EQ(app_->mouse_caps.dwFlags, DIDC_ATTACHED);
  EXPECT_EQ(app_->wheel_delta, 120);
  // Half a wheel notch of 120 is the threshold, and the reset level lies one below it.
  EXPECT_EQ(app_->wheel_threshold, 60);
  EXPECT_EQ(app_->wheel_reset, 59);
  // Half of the 1000 a stick can reach; a push that meets this value counts as a direction.
  EXPECT_EQ(app_->stick_threshold, 500);
  // The current and the previous state both start centred. A hat left at 0 would look like a push
  // up on the first poll.
  EXPECT_EQ(app_->pad_state.js.rgdwPOV[0], 0xFFFFFFFFu);
  EXPECT_EQ(app_->pad_previous.js.rgdwPOV[3], 0xFFFFFFFFu);
  EXPECT_EQ(GET_DIDEVICE_TYPE(app_->keyboard_caps.dwDevType), DI8DEVTYPE_KEYBOARD);
}

// Runs the sequence of RepeatStepTest through real polls, with the interval changed to 0.05 so
// that the same numbers appear.
TEST_F(DIApplicationTest, KeyPressRepeatsOnTheKeyboardSchedule) {
  app_->repeat_interval = 0.05;
  // This poll records the key as up, which makes the poll at 10.0 see a fresh press.
  ASSERT_EQ(poll_at(9.9), S_OK);
  key(SDL_SCANCODE_A, true);
  ASSERT_EQ(poll_at(10.0), S_OK);
  EXPECT_EQ(app_->keys[DIK_A], 0x80);
  EXPECT_TRUE(app_->IsKeyPushed(DIK_A));
  EXPECT_DOUBLE_EQ(app_->key_repeat[DIK_A], -10.5);
  // The key is still down but the press belongs to the earlier poll, so IsKeyPushed answers false
  // while the slot waits for 10.5.
  ASSERT_EQ(poll_at(10.2), S_OK);
  EXPECT_FALSE(app_->IsKeyPushed(DIK_A));
  EXPECT_DOUBLE_EQ(app_->key_repeat[DIK_A], 10.5);
  ASSERT_EQ(poll_at(10.5), S_OK);
  EXPECT_DOUBLE_EQ(app_->key_repeat[DIK_A], -10.55);
  ASSERT_EQ(poll_at(10.51), S_OK);
  EXPECT_DOUBLE_EQ(app_->key_repeat[DIK_A], 10.55);
  key(SDL_SCANCODE_A, false);
  ASSERT_EQ(poll_at(10.6), S_OK);
  EXPECT_EQ(app_->keys[DIK_A], 0);
  // The previous state still holds 0x80 on the poll that sees the release, which is how a caller
  // can tell a release from a key that was up all along.
  EXPECT_EQ(app_->keys_previous[DIK_A], 0x80);
  EXPECT_EQ(app_->key_repeat[DIK_A], 0.0);
  // 256 is one past the last key code, and such a code has to answer false.
  EXPECT_FALSE(app_->IsKeyPushed(256));
}

TEST_F(DIApplicationTest, TapsAndClicksBetweenTwoPollsAreKeptAsChanges) {
  ASSERT_EQ(poll_at(1.0), S_OK);
  // Changes carry running serial numbers, and ChangeCount is the number the next one will get.
  // Saving it here marks where the changes of the coming poll begin.
  const uint32_t first = app_->ChangeCount();
  // These go straight to test_input because they are released at once and need no release in
  // TearDown.
  test_input::key(SDL_SCANCODE_Y, true);
  test_input::key(SDL_SCANCODE_Y, false);
  test_input::button(SDL_BUTTON_LEFT, true);
  test_input::button(SDL_BUTTON_LEFT, false);
  ASSERT_EQ(poll_at(1.1), S_OK);
  // The state missed both; the changes did not.
  EXPECT_EQ(app_->keys[DIK_Y], 0);
  EXPECT_EQ(app_->mouse.buttons[0], 0);
  // The press is reported although the key table above reads 0, so a tap shorter than the poll
  // interval is not lost.
  EXPECT_TRUE(app_->IsKeyPushed(DIK_Y));
  EXPECT_FALSE(app_->IsKeyPushed(DIK_N));
  std::string keyboard, mouse;
  // Compares with != and not with <, so the walk also works if the 32-bit serial wraps around.
  for (uint32_t serial = first; serial != app_->ChangeCount(); ++serial) {
    DIInputChange change{};
    ASSERT_TRUE(app_->ChangeAt(serial, &change));
    // The changes are split by device because only the order within one device is checked.
    std::string& out = change.device == DIAPP_KEYBOARD ? keyboard : mouse;
    if (!out.empty()) out += ' ';
    out += std::to_string(change.code);
    out += change.down ? '+' : '-';
  }
  // 21 is the value of DIK_Y and 0 is the left button; the press has to come before the release.
  EXPECT_EQ(keyboard, "21+ 21-");
  EXPECT_EQ(mouse, "0+ 0-");
  // The next poll brings nothing new.
  ASSERT_EQ(poll_at(1.2), S_OK);
  EXPECT_FALSE(app_->IsKeyPushed(DIK_Y));
  DIInputChange gone{};
  // The serial equal to ChangeCount has not been handed out yet, so there is nothing to read.
  EXPECT_FALSE(app_->ChangeAt(app_->ChangeCount(), &gone));
}

// The counter wraps from 0xFFFFFFFF to 1, so a poll number is never 0.
TEST_F(DIApplicationTest, PollCounterSkipsZero) {
  uint32_t before = app_->poll_count;
  ASSERT_EQ(poll_at(1.0), S_OK);
  EXPECT_EQ(app_->poll_count, before + 1);
  app_->poll_count = 0xFFFFFFFFu;
  ASSERT_EQ(poll_at(1.0), S_OK);
  EXPECT_EQ(app_->poll_count, 1u);
}

// Losing the focus has to look like a release of all that was held, even though no up event is
// pushed for the key or the button.
TEST_F(DIApplicationTest, InactiveWindowReadsEverythingUpAndStopsRepeats) {
  key(SDL_SCANCODE_RETURN, true);
  button(SDL_BUTTON_LEFT, true);
  ASSERT_EQ(poll_at(1.0), S_OK);
  EXPECT_EQ(app_->keys[DIK_RETURN], 0x80);
  EXPECT_EQ(app_->mouse.buttons[0], 0x80);
  set_focus(false);
  // Two seconds after the press a repeat would be long overdue. The inactive window clears the
  // slots instead, while the previous state keeps the 0x80 so the release can still be seen.
  ASSERT_EQ(poll_at(3.0), S_OK);
  EXPECT_EQ(app_->keys[DIK_RETURN], 0);
  EXPECT_EQ(app_->keys_previous[DIK_RETURN], 0x80);
  EXPECT_EQ(app_->mouse.buttons[0], 0);
  EXPECT_EQ(app_->key_repeat[DIK_RETURN], 0.0);
  EXPECT_EQ(app_->mouse_repeat[0], 0.0);
  ASSERT_EQ(poll_at(5.0), S_OK);
  EXPECT_EQ(app_->key_repeat[DIK_RETURN], 0.0);
  // Back in front, the keyboard is taken again and reads what is down now.
  set_focus(true);
  ASSERT_EQ(poll_at(6.0), S_OK);
  // The key reads up although no release was sent, and that is why the next down event counts as a
  // new press.
  EXPECT_EQ(app_->keys[DIK_RETURN], 0);
  key(SDL_SCANCODE_RETURN, true);
  ASSERT_EQ(poll_at(6.1), S_OK);
  EXPECT_TRUE(app_->IsKeyPushed(DIK_RETURN));
}

// Raw packets add up between polls: 5 + 2 gives 7 across and -3 + 1 gives -2 down, and one wheel
// notch is 120.
TEST_F(DIApplicationTest, RawMouseMovementWheelAndButtons) {
  test_input::motion(5, -3);
  test_input::motion(2, 1);
  test_input::wheel(1);
  button(SDL_BUTTON_LEFT, true);
  button(SDL_BUTTON_X1, true);
  // The button events above are still queued until poll_at pumps them, so clearing the flag here
  // proves that this poll sets it again.
  app_->mouse_button_changed = 0;
  ASSERT_EQ(poll_at(2.0), S_OK);
  EXPECT_EQ(app_->mouse.dx, 7);
  EXPECT_EQ(app_->mouse.dy, -2);
  EXPECT_EQ(app_->mouse.wheel, 120);
  EXPECT_EQ(app_->mouse.buttons[0], 0x80);
  EXPECT_EQ(app_->mouse.buttons[3], 0x80);
  EXPECT_EQ(app_->mouse.buttons[1], 0);
  EXPECT_EQ(app_->mouse_button_changed, 1);
  // Mouse buttons use the keyboard's delay: 2.0 + 0.5, negative because the press fires on this
  // poll.
  EXPECT_DOUBLE_EQ(app_->mouse_repeat[0], -2.5);
  // Movement is per poll; buttons stay until released.
  ASSERT_EQ(poll_at(2.1), S_OK);
  EXPECT_EQ(app_->mouse.dx, 0);
  EXPECT_EQ(app_->mouse.wheel, 0);
  EXPECT_EQ(app_->mouse.buttons[0], 0x80);
  EXPECT_EQ(app_->mouse_previous.buttons[0], 0x80);
  test_input::wheel(-2);
  button(SDL_BUTTON_LEFT, false);
  ASSERT_EQ(poll_at(2.2), S_OK);
  // Two notches back arrive in one poll as -2 * 120, without anything left over from the earlier
  // notch.
  EXPECT_EQ(app_->mouse.wheel, -240);
  EXPECT_EQ(app_->mouse.buttons[0], 0);
  EXPECT_EQ(app_->mouse_repeat[0], 0.0);
}

TEST_F(DIApplicationTest, SwappedButtonsArriveAsTheOtherButton) {
  // Has to be set before poll_at, since that call both delivers the packet and reads the buttons.
  app_->swap_buttons = 1;
  button(SDL_BUTTON_LEFT, true);
  ASSERT_EQ(poll_at(1.0), S_OK);
  EXPECT_EQ(app_->mouse.buttons[1], 0x80);
  EXPECT_EQ(app_->mouse.buttons[0], 0);
}

// Poll takes the buttons from the accumulated raw packets, so a press that never came through the
// sink is missed until UpdateMouseButtons asks for the real state.
TEST_F(DIApplicationTest, UpdateMouseButtonsReadsTheButtonsAgain) {
  // A press the window procedure never passed on (a dialog had the mouse).
  platform::input::SetRawInputSink(nullptr, nullptr);
  button(SDL_BUTTON_RIGHT, true);
  ASSERT_EQ(poll_at(1.0), S_OK);
  // Without the sink no packet reached the accumulator, and the poll still shows the button up.
  EXPECT_EQ(app_->mouse.buttons[1], 0);
  app_->mouse_accumulator->buttons[6] = 0x80;  // stale junk in an unused slot
  app_->mouse_button_changed = 0;
  ASSERT_EQ(app_->UpdateMouseButtons(), S_OK);
  EXPECT_EQ(app_->mouse.buttons[1], 0x80);
  // The refresh replaces the whole button array, not just the pressed slot, so the junk is gone as
  // well.
  EXPECT_EQ(app_->mouse.buttons[6], 0);
  EXPECT_EQ(app_->mouse_button_changed, 1);
  // On the next poll the press is held, not new.
  ASSERT_EQ(poll_at(1.1), S_OK);
  EXPECT_EQ(app_->mouse_previous.buttons[1], 0x80);
}

// A null packet is answered with 1 and must leave the accumulator byte for byte as it was;
// otherwise the next poll would report movement that never happened.
TEST_F(DIApplicationTest, RawInputWithABadHandleChangesNothing) {
  DIMouseState before = *app_->mouse_accumulator;
  EXPECT_EQ(app_->OnRawInput(nullptr), 1);
  EXPECT_EQ(std::memcmp(&before, app_->mouse_accumulator, sizeof(before)), 0);
}

// Giving the keyboard up makes the next read fail. Poll has to acquire it again and read within
// the same call, since the key is expected down on this very poll.
TEST_F(DIApplicationTest, LostKeyboardIsTakenBackByThePoll) {
  key(SDL_SCANCODE_SPACE, true);
  ASSERT_EQ(DIApplication::SetAcquire(DIAPP_ACQUIRE_KEYBOARD, false), S_OK);
  ASSERT_EQ(poll_at(1.0), S_OK);
  EXPECT_EQ(app_->keys[DIK_SPACE], 0x80);
}

// Follows an XInput pad from the search to its buttons, hat and triggers. A null device with -1
// asks for the first pad found.
TEST_F(DIApplicationTest, XInputPadButtonsTriggersAndDpad) {
  auto pad = virtual_pad_t::controller();
  ASSERT_TRUE(pad.ok());
  ASSERT_EQ(app_->SetPadDevice(nullptr, -1), S_OK);
  ASSERT_NE(app_->xinput, nullptr);
  EXPECT_EQ(app_->xinput->user_index, 0);
  EXPECT_EQ(app_->device_flags & DIAPP_PAD, DIAPP_PAD);
  EXPECT_EQ(app_->pad_min, -1000);
  EXPECT_EQ(app_->pad_max, 1000);
  // 533 is 0x215: the type 0x15 is in the low byte and the subtype 0x02 in the next, which is how
  // the log line below prints it.
  EXPECT_EQ(app_->pad_caps.dwDevType, 533u);
  EXPECT_EQ(app_->pad_button_count, 10u);
  EXPECT_TRUE(logged("XInput user index: 0"));
  EXPECT_TRUE(logged("Device Type: game pad (0x15, sub:0x02)"));
  EXPECT_TRUE(logged("Axes: 5"));
  EXPECT_TRUE(logged("Buttons: 10"));
  EXPECT_TRUE(logged("POVs: 1"));

  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  ASSERT_EQ(poll_at(4.0), S_OK);
  EXPECT_EQ(app_->pad_state.js.rgbButtons[0], 0x80);
  EXPECT_TRUE(app_->IsButtonPushed(0));
  EXPECT_DOUBLE_EQ(app_->pad_repeat[0], -4.5);
  // The XInput record keeps one slot per bit of the button word. A is 0x1000, which is bit 12.
  EXPECT_DOUBLE_EQ(app_->xinput->repeat[12], -4.5);  // the A bit of the button word
  EXPECT_EQ(app_->GetTriggerState(), 0u);

  // Up and down together: no direction, but both still count as buttons.
  pad.button(SDL_CONTROLLER_BUTTON_A, false);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  ASSERT_EQ(poll_at(4.1), S_OK);
  EXPECT_EQ(app_->pad_state.js.rgdwPOV[0], 0xFFFFFFFFu);
  // Bits 0 and 1 are up and down. The hat cancels them, but each keeps its own repeat slot and
  // fires.
  EXPECT_EQ(app_->xinput->current.buttons & 3u, 3u);
  EXPECT_LT(app_->xinput->repeat[0], 0);
  EXPECT_LT(app_->xinput->repeat[1], 0);

  struct trigger_case_t {
    int16_t left, right;
    LONG z;
    uint32_t state;
  };
  // The trigger axis rests at -32768 and is fully pulled at 32767. GetTriggerState uses bit 1 for
  // left and bit 2 for right, so it can tell both pulled (3) from both released (0), where z is 0
  // either way.
  const trigger_case_t triggers[] = {
      {32767, -32768, 1000, 1},
      {-32768, 32767, -1000, 2},
      {32767, 32767, 0, 3},
      {-32768, -32768, 0, 0},
  };
  for (const auto& c : triggers) {
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.left);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.right);
    ASSERT_EQ(poll_at(4.2), S_OK);
    EXPECT_EQ(app_->pad_state.js.lZ, c.z);
    EXPECT_EQ(app_->GetTriggerState(), c.state);
  }
}

// A stick that jumps from full left to full right within one poll must not fire right; it first
// has to be seen inside the threshold.
TEST_F(DIApplicationTest, XInputStickSwingDoesNotFireTheOtherSide) {
  auto pad = virtual_pad_t::controller();
  ASSERT_EQ(app_->SetPadDevice(nullptr, -1), S_OK);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  ASSERT_EQ(poll_at(1.0), S_OK);
  EXPECT_EQ(app_->pad_state.stick_x, -1000);
  EXPECT_LT(app_->stick_repeat[kStickLeft], 0);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  ASSERT_EQ(poll_at(1.1), S_OK);
  EXPECT_EQ(app_->pad_state.stick_x, 1000);
  EXPECT_EQ(app_->stick_repeat[kStickLeft], 0.0);
  EXPECT_EQ(app_->stick_repeat[kStickRight], 0.0);
  // Staying on the right does not make up for the missed event either: the slot remains idle until
  // the stick has been back in the middle.
  ASSERT_EQ(poll_at(1.2), S_OK);
  EXPECT_EQ(app_->stick_repeat[kStickRight], 0.0);
  // Back inside the threshold, then out again: now it fires.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  ASSERT_EQ(poll_at(1.3), S_OK);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  ASSERT_EQ(poll_at(1.4), S_OK);
  EXPECT_DOUBLE_EQ(app_->stick_repeat[kStickRight], -1.9);
  // Pushed up: y is negative.
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  ASSERT_EQ(poll_at(1.5), S_OK);
  EXPECT_EQ(app_->pad_state.stick_y, -1000);
  // The XInput record keeps up as positive while pad_state has it negative. Negating -32768 would
  // give 32768, which does not fit in 16 bits, so the expected value is 32767.
  EXPECT_EQ(app_->xinput->current.stick_y, 32767);
}

// The hat is merged into the stick position, so code that reads only stick_x and stick_y also
// follows the d-pad. Right is angle 9000, which becomes pov_x 1000 and, with the stick at rest,
// stick_x 1000.
TEST_F(DIApplicationTest, XInputDpadSteersTheCombinedStick) {
  auto pad = virtual_pad_t::controller();
  ASSERT_EQ(app_->SetPadDevice(nullptr, -1), S_OK);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  ASSERT_EQ(poll_at(1.0), S_OK);
  EXPECT_EQ(app_->pad_state.js.rgdwPOV[0], 9000u);
  EXPECT_EQ(app_->pad_state.pov_x, 1000);
  EXPECT_EQ(app_->pad_state.pov_y, 0);
  EXPECT_EQ(app_->pad_state.stick_x, 1000);
  // The XInput record gets the merged direction too, in its own 16-bit range.
  EXPECT_EQ(app_->xinput->current.stick_x, 32767);
  EXPECT_LT(app_->stick_repeat[kStickRight], 0);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  ASSERT_EQ(poll_at(1.1), S_OK);
  EXPECT_EQ(app_->pad_state.pov_y, -1000);
  EXPECT_EQ(app_->pad_state.stick_y, -1000);
  EXPECT_EQ(app_->xinput->current.stick_y, 32767);
}

TEST_F(DIApplicationTest, InactiveWindowNeutralisesThePad) {
  auto pad = virtual_pad_t::controller();
  ASSERT_EQ(app_->SetPadDevice(nullptr, -1), S_OK);
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  ASSERT_EQ(poll_at(1.0), S_OK);
  EXPECT_EQ(app_->pad_state.js.rgbButtons[0], 0x80);
  set_focus(false);
  // Polls twice because the first inactive poll and the ones after it must both be neutral. The
  // pad still holds A and the stick, and both clocks lie past the repeat due at 1.5.
  for (double clock : {2.0, 3.0}) {
    ASSERT_EQ(poll_at(clock), S_OK);
    EXPECT_EQ(app_->xinput->current.buttons, 0u);
    EXPECT_EQ(app_->pad_state.js.rgbButtons[0], 0);
    EXPECT_EQ(app_->pad_state.stick_x, 0);
    EXPECT_EQ(app_->pad_repeat[0], 0.0);
    EXPECT_EQ(app_->xinput->repeat[12], 0.0);
    EXPECT_EQ(app_->stick_repeat[kStickRight], 0.0);
  }
}

// Naming a port, here 0, succeeds with nothing plugged in. The choice is kept, so a pad that
// arrives later works without another SetPadDevice call.
TEST_F(DIApplicationTest, UnpluggedXInputPadStaysChosenAndStartsWorking) {
  ASSERT_EQ(app_->SetPadDevice(nullptr, 0), S_OK);
  EXPECT_TRUE(logged("XInput user index: 0"));
  EXPECT_TRUE(logged("Unconnected."));
  EXPECT_EQ(app_->device_flags & DIAPP_PAD, DIAPP_PAD);
  // The attached flag is missing while the button count is already filled in, so the caps describe
  // the pad the port would have.
  EXPECT_EQ(app_->pad_caps.dwFlags, 0u);
  EXPECT_EQ(app_->pad_caps.dwButtons, 10u);
  size_t lines = log_.size();
  EXPECT_EQ(poll_at(1.0), S_FALSE);  // not connected: reported, not logged
  EXPECT_EQ(log_.size(), lines);
  auto pad = virtual_pad_t::controller();
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  ASSERT_EQ(poll_at(1.1), S_OK);
  EXPECT_EQ(app_->pad_state.js.rgbButtons[1], 0x80);
  pad.detach();
  // Pulling the pad out returns to S_FALSE and clears the state, so button B does not stay stuck
  // down.
  EXPECT_EQ(poll_at(1.2), S_FALSE);
  EXPECT_EQ(app_->pad_state.js.rgbButtons[1], 0);
  EXPECT_EQ(app_->pad_state.stick_x, 0);
}

// A plain joystick with 4 axes, 10 buttons and one hat goes through DirectInput, so pad is set and
// xinput stays null.
TEST_F(DIApplicationTest, DirectInputPadWithHat) {
  auto stick = virtual_pad_t::joystick(4, 10, 1, "Test Stick");
  ASSERT_TRUE(stick.ok());
  ASSERT_EQ(app_->SetPadDevice(nullptr, -1), S_OK);
  ASSERT_NE(app_->pad, nullptr);
  EXPECT_EQ(app_->xinput, nullptr);
  EXPECT_EQ(app_->pad_min, -1000);
  EXPECT_EQ(app_->pad_max, 1000);
  EXPECT_EQ(app_->pad_button_count, 10u);
  EXPECT_TRUE(logged("Device Name: Test Stick(Test Stick)"));
  EXPECT_TRUE(logged("Device Type: joystick (0x14, sub:0x02)"));
  EXPECT_TRUE(logged("Axes: 4"));
  EXPECT_TRUE(logged("Buttons: 10"));
  EXPECT_TRUE(logged("POVs: 1"));
  EXPECT_TRUE(logged("Driver Version: 0"));

  stick.axis(0, 16384);
  stick.set_button(3, true);
  ASSERT_EQ(poll_at(7.0), S_OK);
  // Half deflection gives 500, exactly the stick threshold, and the right slot fires below:
  // reaching the threshold is enough.
  EXPECT_EQ(app_->pad_state.js.lX, 500);
  EXPECT_EQ(app_->pad_state.stick_x, 500);
  EXPECT_EQ(app_->pad_state.js.rgbButtons[3], 0x80);
  EXPECT_DOUBLE_EQ(app_->pad_repeat[3], -7.5);
  EXPECT_DOUBLE_EQ(app_->stick_repeat[kStickRight], -7.5);
  EXPECT_EQ(app_->GetTriggerState(), 0u);

  // The stick returns to the middle so that the direction comes from the hat alone. Up is angle 0
  // and gives -1000 in y.
  stick.axis(0, 0);
  stick.hat(0, SDL_HAT_UP);
  ASSERT_EQ(poll_at(7.1), S_OK);
  EXPECT_EQ(app_->pad_state.js.rgdwPOV[0], 0u);
  EXPECT_EQ(app_->pad_state.pov_x, 0);
  EXPECT_EQ(app_->pad_state.pov_y, -1000);
  EXPECT_EQ(app_->pad_state.stick_y, -1000);
  EXPECT_LT(app_->stick_repeat[kStickUp], 0);

  // Unplugged: neutral state, no log line.
  size_t lines = log_.size();
  stick.detach();
  // A lost DirectInput pad reports DIERR_UNPLUGGED where an XInput port answers S_FALSE; the state
  // is neutral again in both cases.
  EXPECT_EQ(poll_at(7.2), DIERR_UNPLUGGED);
  EXPECT_EQ(log_.size(), lines);
  EXPECT_EQ(app_->pad_state.js.rgbButtons[3], 0);
  EXPECT_EQ(app_->pad_state.js.rgdwPOV[0], 0xFFFFFFFFu);
}

TEST_F(DIApplicationTest, FirstPadSearchTakesTheLowestJoystickId) {
  auto first = virtual_pad_t::joystick(2, 2, 0, "First Stick");
  auto second = virtual_pad_t::joystick(2, 2, 0, "Second Stick");
  ASSERT_EQ(app_->SetPadDevice(nullptr, -1), S_OK);
  ASSERT_NE(app_->pad, nullptr);
  DIDEVICEINSTANCEA info{};
  // DirectInput requires dwSize to be filled in before the call, because it tells the structure
  // version by its size.
  info.dwSize = sizeof(info);
  ASSERT_EQ(app_->pad->GetDeviceInfo(&info), DI_OK);
  EXPECT_STREQ(info.tszProductName, "First Stick");
}

// Finding no pad is not an error. SetPadRange fails for lack of a device, but polling goes on for
// the keyboard and the mouse.
TEST_F(DIApplicationTest, NoPadAtAllIsStillSuccess) {
  EXPECT_EQ(app_->SetPadDevice(nullptr, -1), S_OK);
  EXPECT_TRUE(logged("no devices."));
  EXPECT_EQ(app_->device_flags & DIAPP_PAD, 0u);
  EXPECT_EQ(app_->SetPadRange(), E_FAIL);
  EXPECT_EQ(poll_at(1.0), S_OK);
}

TEST_F(DIApplicationTest, ReleaseLetsGoOfEveryDevice) {
  auto stick = virtual_pad_t::joystick(2, 2, 0);
  ASSERT_EQ(app_->SetPadDevice(nullptr, -1), S_OK);
  // Release empties the object without destroying it, so its fields can still be read here;
  // TearDown deletes it.
  app_->Release();
  EXPECT_EQ(app_->device_flags, 0u);
  EXPECT_EQ(app_->keyboard, nullptr);
  EXPECT_EQ(app_->pad, nullptr);
  EXPECT_EQ(app_->mouse_accumulator, nullptr);
  EXPECT_EQ(app_->direct_input, nullptr);
  EXPECT_FALSE(platform::input::RawMouseRegistered());
}

// The stored pad choice.
std::vector<DIDEVICEINSTANCEA> attached_pads(IDirectInput8A* di) {
  std::vector<DIDEVICEINSTANCEA> found;
  // The callback is a plain function pointer and cannot capture, so the vector travels through the
  // context argument. The pads are kept in enumeration order.
  di->EnumDevices(
      DI8DEVCLASS_GAMECTRL,
      [](const DIDEVICEINSTANCEA* instance, void* context) -> BOOL {
        static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
        return DIENUM_CONTINUE;
      },
      &found, DIEDFL_ATTACHEDONLY);
  return found;
}

// Writes the 16 GUID bytes as the wanted pad and sets "PadState" to 1, without which the identity
// is ignored. A failed ASSERT leaves only this helper, not the calling test.
void store_identity(const GUID& instance) {
  uint8_t bytes[16];
  GuidToBytes(instance, bytes);
  ASSERT_EQ(WriteRegistryValue(HKEY_CURRENT_USER, "main", "PadIdentity", REG_BINARY, bytes, 16), 1);
  ASSERT_EQ(WriteRegistryDword(1, "main", "PadState"), 1);
}

// Returns an all-zero GUID when no pad is open. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value.
GUID open_pad_identity(DIApplication* app) {
  DIDEVICEINSTANCEA info{};
  info.dwSize = sizeof(info);
  EXPECT_NE(app->pad, nullptr);
  if (app->pad) app->pad->GetDeviceInfo(&info);
  return info.guidInstance;
}

// The instance GUID has to stay the same when a pad is attached anew, since the stored bytes are
// compared with those of a later attachment.
TEST_F(DIApplicationTest, StoredPadIdentityOpensThatPadAgain) {
  GUID beta;
  {
    // Both pads live only inside this block, so they are gone when the second run starts.
    auto alpha = virtual_pad_t::joystick(2, 2, 0, "Alpha");
    auto beta_pad = virtual_pad_t::joystick(2, 2, 0, "Beta");
    auto pads = attached_pads(app_->direct_input);
    ASSERT_EQ(pads.size(), 2u);
    beta = pads[1].guidInstance;
    store_identity(beta);
  }
  // Next run: the pads come back in the other order.
  auto beta_again = virtual_pad_t::joystick(2, 2, 0, "Beta");
  auto alpha_again = virtual_pad_t::joystick(2, 2, 0, "Alpha");
  platform::registry_reset();  // read the settings afresh, as a new start would
  EXPECT_TRUE(OpenConfiguredPad());
  EXPECT_TRUE(IsEqualGUID(open_pad_identity(app_), beta));
  EXPECT_TRUE(logged("Device Name: Beta(Beta)"));
}

// "PadIdentity" can also be a number instead of 16 bytes, and then it names an XInput port. With 1
// stored, the second controller is opened.
TEST_F(DIApplicationTest, StoredPortOpensThatXInputPort) {
  auto first = virtual_pad_t::controller("One");
  auto second = virtual_pad_t::controller("Two");
  ASSERT_EQ(WriteRegistryDword(1, "main", "PadIdentity"), 1);
  ASSERT_EQ(WriteRegistryDword(1, "main", "PadState"), 1);
  EXPECT_TRUE(OpenConfiguredPad());
  ASSERT_NE(app_->xinput, nullptr);
  EXPECT_EQ(app_->xinput->user_index, 1);
  // Only the second controller presses Y, so slot 3 can be set only if the poll reads that port.
  second.button(SDL_CONTROLLER_BUTTON_Y, true);
  ASSERT_EQ(poll_at(1.0), S_OK);
  EXPECT_EQ(app_->pad_state.js.rgbButtons[3], 0x80);
}

// One stick is attached throughout while the settings change from automatic to an unknown identity
// and then to pads switched off.
TEST_F(DIApplicationTest, PadSettingsChooseOrRefuseThePad) {
  auto stick = virtual_pad_t::joystick(2, 2, 0, "Only");
  // Automatic choice ("PadState" 0) ignores a stored identity.
  GUID unknown{0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
  store_identity(unknown);
  ASSERT_EQ(WriteRegistryDword(0, "main", "PadState"), 1);
  EXPECT_TRUE(OpenConfiguredPad());
  EXPECT_TRUE(IsEqualGUID(open_pad_identity(app_), attached_pads(app_->direct_input)[0].guidInstance));
  // An identity that matches no pad falls back to the first pad found.
  ASSERT_EQ(WriteRegistryDword(1, "main", "PadState"), 1);
  EXPECT_TRUE(OpenConfiguredPad());
  EXPECT_NE(app_->pad, nullptr);
  // Pads switched off: nothing is opened.
  app_->SetPadDevice(nullptr, -1);
  ASSERT_EQ(WriteRegistryDword(0, "main", "PadEnable"), 1);
  // A new object starts without a pad, so the missing flag at the end shows that nothing was
  // opened. The fixture's app_ pointer has to be renewed, as the old object is gone.
  DeleteDIApplication();
  ASSERT_EQ(CreateDIApplication(), S_OK);
  app_ = g_DIApplication;
  EXPECT_FALSE(OpenConfiguredPad());
  EXPECT_EQ(app_->device_flags & DIAPP_PAD, 0u);
}

}  // namespace di_application_test
