/*
 * Tests direction keys on the input device's current and previous key bytes, times the repeats of
 * a held key, and counts nested runs. With no device the key tests are false and both repeat times
 * are 0, so a held key fires on every update.
 */
#include "script/host/input_helpers.h"

#include <algorithm>

#include "framework/input/di_application.h"

int32_t NestedRunCounter = 0;

namespace {

bool down(const uint8_t* keys, int code) { return (keys[code] & 0x80) != 0; }

bool key_down(int code) { return g_DIApplication && down(g_DIApplication->keys, code); }

bool newly_down(int code) {
  return g_DIApplication && down(g_DIApplication->keys, code) && !down(g_DIApplication->keys_previous, code);
}

}  // namespace

bool IsLeftHeld() { return key_down(203) || key_down(75); }
bool IsRightHeld() { return key_down(205) || key_down(77); }
bool IsDownPressed() { return newly_down(208) || newly_down(80); }

uint16_t KeyRepeat::Update(double step, uint16_t key) {
  const double delay = g_DIApplication ? g_DIApplication->repeat_delay : 0;
  const double interval = g_DIApplication ? g_DIApplication->repeat_interval : 0;
  return Update(step, key, delay, interval);
}

uint16_t KeyRepeat::Update(double step, uint16_t key, double delay, double interval) {
  if (key == lastKey) {
    // The clamp drops the overshoot: with an interval of 30 and steps of 16 a held key fires on
    // every second update, 32 apart.
    if (timer > 0) timer = std::max(0.0, timer - step);
  } else {
    timer = 0;
    first = true;
  }
  const bool fired = timer == 0 && key != 0;
  if (fired) timer = first ? delay : interval;
  first = timer == 0;
  lastKey = key;
  return fired ? key : 0;
}

void NestedRunGuard::Hold() {
  if (held) return;
  ++NestedRunCounter;
  held = true;
}

void NestedRunGuard::Release() {
  if (!held) return;
  --NestedRunCounter;
  held = false;
}
