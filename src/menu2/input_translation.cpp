/*
 * Translates raw keyboard, mouse and pad states into the toolkit's logical inputs.
 * ReadPressedInputs fills one flag per input, and StepKeyState turns such a flag into press,
 * repeat and release kinds over time. StepWheel does the same job for wheel movement, which has no
 * held state. Nothing is remembered here: key states, repeat times and the wheel accumulator
 * belong to the caller and must be kept between calls.
 */
#include "menu2/input_translation.h"

#include <cmath>
#include <numbers>

#include "framework/input/di_application.h"

namespace menu2 {

namespace {

bool key(SDeviceKeys input, uint8_t code) { return (input.keys[code] & 0x80) != 0; }
bool mouse(SDeviceKeys input, int button) { return (input.buttons[button] & 0x80) != 0; }
bool pad(const DIApplication& input, int button) {
  // Without the pad flag the button data is not read, so old contents cannot count as pressed.
  return (input.device_flags & DIAPP_PAD) != 0 && input.pad_state.js.rgbButtons[button] != 0;
}

}  // namespace

SDeviceKeys CurrentKeys(const DIApplication& input) { return {input.keys, input.mouse.buttons}; }

uint32_t ReadModifiers(const DIApplication& input) { return ReadModifiers(CurrentKeys(input)); }

uint32_t ReadModifiers(SDeviceKeys input) {
  uint32_t m = 0;
  // Two codes per modifier, so either key of a pair sets the bit.
  if (key(input, 0x2A) || key(input, 0x36)) m |= kModShift;
  if (key(input, 0x1D) || key(input, 0x9D)) m |= kModCtrl;
  if (key(input, 0x38) || key(input, 0xB8)) m |= kModAlt;
  if (mouse(input, 0)) m |= kModLeftButton;
  if (mouse(input, 1)) m |= kModRightButton;
  if (mouse(input, 2)) m |= kModMiddleButton;
  return m;
}

Input_ID StickDirection(int32_t x, int32_t y, int32_t minimum, int32_t maximum) {
  // Each side is scaled by its own limit and keeps its sign: -500 with a minimum of -1000 gives
  // -0.5. A limit of 0 gives 0 instead of a division by zero, and converting before negating
  // avoids integer overflow.
  const double fx = x >= 0 ? (maximum != 0 ? static_cast<double>(x) / maximum : 0.0)
                           : (minimum != 0 ? static_cast<double>(x) / -static_cast<double>(minimum) : 0.0);
  const double fy = y >= 0 ? (maximum != 0 ? static_cast<double>(y) / maximum : 0.0)
                           : (minimum != 0 ? static_cast<double>(y) / -static_cast<double>(minimum) : 0.0);
  // The dead zone is a circle, so 0.4 on both axes passes with a length of about 0.57.
  if (std::hypot(fx, fy) < 0.5) return INPUT_NONE;
  constexpr double pi = std::numbers::pi;
  double angle = std::atan2(fy, fx);
  // Folded into 0 to 2 pi so that up, which atan2 reports as -pi/2, becomes 3 pi/2 and fits the
  // first sector.
  if (angle < 0) angle += 2 * pi;
  // Screen y grows downward.
  if (angle >= 5 * pi / 4 && angle < 7 * pi / 4) return INPUT_UP;
  if (angle >= pi / 4 && angle < 3 * pi / 4) return INPUT_DOWN;
  if (angle >= 3 * pi / 4 && angle < 5 * pi / 4) return INPUT_LEFT;
  // The right sector straddles angle 0, so it is what remains after the other three.
  return INPUT_RIGHT;
}

void ReadPressedInputs(const DIApplication& input, bool pressed[kKeyInputCount + 1]) {
  ReadPressedInputs(CurrentKeys(input), input, pressed);
}

void ReadPressedInputs(SDeviceKeys input, const DIApplication& pads, bool pressed[kKeyInputCount + 1]) {
  // Clears index 0 too. The scroll and wheel inputs have slots but are not set below, so they stay
  // false.
  for (int i = 0; i <= kKeyInputCount; ++i) pressed[i] = false;
  const bool shift = key(input, 0x2A) || key(input, 0x36);
  Input_ID stick = INPUT_NONE;
  if ((pads.device_flags & DIAPP_PAD) != 0)
    stick = StickDirection(pads.pad_state.stick_x, pads.pad_state.stick_y, pads.pad_min, pads.pad_max);
  pressed[INPUT_UP] = key(input, 0xC8) || key(input, 0x48) || stick == INPUT_UP;
  pressed[INPUT_DOWN] = key(input, 0xD0) || key(input, 0x50) || stick == INPUT_DOWN;
  pressed[INPUT_LEFT] = key(input, 0xCB) || key(input, 0x4B) || stick == INPUT_LEFT;
  pressed[INPUT_RIGHT] = key(input, 0xCD) || key(input, 0x4D) || stick == INPUT_RIGHT;
  // Shift redirects only the keyboard key to the sideways page; the pad and mouse buttons still
  // page up or down while it is held.
  pressed[INPUT_PAGE_UP] = (key(input, 0xC9) && !shift) || pad(pads, 4) || mouse(input, 4);
  pressed[INPUT_PAGE_DOWN] = (key(input, 0xD1) && !shift) || pad(pads, 5) || mouse(input, 3);
  pressed[INPUT_PAGE_LEFT] = key(input, 0xC9) && shift;
  pressed[INPUT_PAGE_RIGHT] = key(input, 0xD1) && shift;
  pressed[INPUT_HOME] = key(input, 0xC7) && !shift;
  pressed[INPUT_END] = key(input, 0xCF) && !shift;
  pressed[INPUT_FIRST_COLUMN] = key(input, 0xC7) && shift;
  pressed[INPUT_LAST_COLUMN] = key(input, 0xCF) && shift;
  pressed[INPUT_PREV_MENU] = (key(input, 0x0F) && shift) || pad(pads, 6);
  pressed[INPUT_NEXT_MENU] = (key(input, 0x0F) && !shift) || pad(pads, 7);
  pressed[INPUT_DECIDE] = key(input, 0x1C) || key(input, 0x9C) || pad(pads, 0) || pad(pads, 3);
  pressed[INPUT_CANCEL] =
      key(input, 0x01) || key(input, 0x0E) || key(input, 0x39) || pad(pads, 1) || pad(pads, 2);
  pressed[INPUT_CLICK] = mouse(input, 0);
  pressed[INPUT_RCLICK] = mouse(input, 1);

  static constexpr Input_ID kOpposites[][2] = {
      {INPUT_UP, INPUT_DOWN},
      {INPUT_LEFT, INPUT_RIGHT},
      {INPUT_PAGE_UP, INPUT_PAGE_DOWN},
      {INPUT_PAGE_LEFT, INPUT_PAGE_RIGHT},
      {INPUT_HOME, INPUT_END},
      {INPUT_FIRST_COLUMN, INPUT_LAST_COLUMN},
      {INPUT_PREV_MENU, INPUT_NEXT_MENU},
      {INPUT_DECIDE, INPUT_CANCEL},
      {INPUT_CLICK, INPUT_RCLICK},
  };
  // Opposites held together cancel out, so StepKeyState sees an input already down as released.
  // Each input stands in one pair only, so the order of the pairs does not matter.
  for (const auto& pair : kOpposites)
    if (pressed[pair[0]] && pressed[pair[1]]) pressed[pair[0]] = pressed[pair[1]] = false;
}

std::optional<uint32_t> StepKeyState(int32_t& state, double& next_repeat, bool pressed, double now,
                                     double delay, double interval) {
  // State 1 is up and 2 is down. From any other starting value a held key gives nothing until it
  // has been seen up once. A returned 0 is a release, while an empty result means no event.
  if (!pressed) {
    const bool was_down = state == 2;
    state = 1;
    if (was_down) return 0u;
    return std::nullopt;
  }
  if (state == 1) {
    state = 2;
    next_repeat = now + delay;
    return kInputPress;
  }
  // At most one repeat per call, however late. Due at 1.00 with interval 0.10 and called at 1.04,
  // the next is due at 1.12.
  if (state == 2 && next_repeat <= now) {
    // After a hitch the next repeat comes half the lateness early.
    next_repeat = next_repeat + interval + (now - next_repeat) * 0.5;
    return kInputPress | kInputRepeat;
  }
  return std::nullopt;
}

Input_ID StepWheel(int32_t& accumulator, int32_t delta, int32_t threshold, int32_t reset) {
  accumulator += delta;
  Input_ID issued = INPUT_NONE;
  // With threshold 60 and reset 30, a delta of 120 issues one wheel up and leaves -30, so the next
  // step the same way needs more than 90. Any surplus is dropped. The reset must not exceed the
  // threshold, or a wheel down would also pass the second test and come out as up.
  if (accumulator < -threshold) {
    accumulator = reset;
    issued = INPUT_WHEEL_DOWN;
  }
  if (accumulator > threshold) {
    accumulator = -reset;
    issued = INPUT_WHEEL_UP;
  }
  return issued;
}

}  // namespace menu2
