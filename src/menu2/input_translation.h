// The pure steps of the toolkit's input translation: which logical inputs the
// devices press, key repeat and the wheel accumulator.
#pragma once

#include <cstdint>
#include <optional>

#include "menu2/input_event.h"

class DIApplication;

namespace menu2 {

// Keys (256 bytes by DirectInput code) and mouse buttons (8 bytes), 0x80 =
// down: the devices' state now, or as it stood after one of the changes
// since the last frame.
struct SDeviceKeys {
  const uint8_t* keys;
  const uint8_t* buttons;
};
SDeviceKeys CurrentKeys(const DIApplication& input);

// Shift, Ctrl, Alt (either key) and the left, right and middle buttons.
uint32_t ReadModifiers(SDeviceKeys devices);
uint32_t ReadModifiers(const DIApplication& input);

// The direction a stick points to (INPUT_UP .. INPUT_RIGHT), or INPUT_NONE
// inside half the range. A zero range never points.
Input_ID StickDirection(int32_t x, int32_t y, int32_t minimum, int32_t maximum);

// pressed[id] for ids 1 to 24 (index 0 unused); opposite pairs cancel. The
// pad and its stick come from the input object.
void ReadPressedInputs(SDeviceKeys devices, const DIApplication& input, bool pressed[kKeyInputCount + 1]);
void ReadPressedInputs(const DIApplication& input, bool pressed[kKeyInputCount + 1]);

// One frame of one input's key state (0 blocked until released, 1 up,
// 2 down): the kind of the event to queue, if any.
std::optional<uint32_t> StepKeyState(int32_t& state, double& next_repeat, bool pressed, double now,
                                     double delay, double interval);

// Adds a frame's wheel movement: the wheel input to issue, or INPUT_NONE.
Input_ID StepWheel(int32_t& accumulator, int32_t delta, int32_t threshold, int32_t reset);

}  // namespace menu2
