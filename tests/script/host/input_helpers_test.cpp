/*
 * Checks three input helpers without a window or a keyboard. The key repeat gets its frame steps
 * by hand, the guard is watched through its global counter, and the direction keys read a key
 * state written directly into a DIApplication.
 */
#include "script/host/input_helpers.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/input/di_application.h"

namespace input_helpers_test {

TEST(KeyRepeat, FiresAtOnceAfterTheDelayThenEveryInterval) {
  KeyRepeat repeat;
  // Steps that are exact binary fractions, so the timer reaches 0 exactly.
  const double delay = 0.5, interval = 0.125;
  // After the first press, two steps of 0.25 use up the delay of 0.5; then two of 0.0625 make each
  // interval of 0.125.
  const struct {
    double step;
    uint16_t key;
    uint16_t fired;
  } frames[] = {
      {0.015625, 30, 30},                    // a new press fires at once
      {0.25, 30, 0},      {0.25, 30, 30},    // the delay has passed
      {0.0625, 30, 0},    {0.0625, 30, 30},  // then every interval
      {0.0625, 30, 0},    {0.0625, 0, 0},    // released
      {0.0625, 30, 30},                      // pressed again: at once
      {0.0625, 31, 31},                      // another key: at once
  };
  for (size_t i = 0; i < std::size(frames); ++i)
    EXPECT_EQ(repeat.Update(frames[i].step, frames[i].key, delay, interval), frames[i].fired)
        << "frame " << i;
}

TEST(NestedRunGuard, ReleasesItsOneCountOnce) {
  NestedRunCounter = 0;
  {
    NestedRunGuard guard;
    guard.Hold();
    // A second Hold on the same guard adds nothing, so the count stays 1.
    guard.Hold();
    EXPECT_EQ(NestedRunCounter, 1);
    guard.Release();
    guard.Release();
    EXPECT_EQ(NestedRunCounter, 0);
    guard.Hold();
  }
  EXPECT_EQ(NestedRunCounter, 0) << "the guard gives its count back when it ends";
}

TEST(DirectionKeys, ArrowsAndKeypadOnTheKeyboardState) {
  auto input = std::make_unique<DIApplication>();
  DIApplication* saved = g_DIApplication;
  // The helpers read this global, so it must be put back before `input` is destroyed.
  g_DIApplication = input.get();
  EXPECT_FALSE(IsLeftHeld());
  input->keys[75] = 0x80;
  EXPECT_TRUE(IsLeftHeld());
  input->keys[205] = 0x80;
  EXPECT_TRUE(IsRightHeld());
  input->keys[208] = 0x80;
  EXPECT_TRUE(IsDownPressed());
  input->keys_previous[208] = 0x80;
  EXPECT_FALSE(IsDownPressed()) << "held, not newly pressed";
  input->keys[80] = 0x01;
  EXPECT_FALSE(IsDownPressed()) << "only bit 7 counts";
  g_DIApplication = saved;
}

}  // namespace
