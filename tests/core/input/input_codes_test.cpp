/*
 * Checks the small building blocks of input handling without a window or device: key code twins,
 * clearing a pad state, the stacks of direction keys and the wheel counter. Most cases are tables
 * of input and expected result. The direction key stacks are global, so their fixture empties them
 * after each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "core/input/direction_keys.h"
#include "core/input/key_codes.h"
#include "core/input/pad_state.h"
#include "core/input/wheel_counter.h"

namespace input_codes_test {

struct key_case_t {
  uint8_t code;
  uint8_t normalized;
  uint8_t twin;
};

// Normalizing maps the right-hand key of a pair to the left-hand one and leaves other codes alone.
// The twin lookup goes both ways and gives 0 for a key without a partner.
TEST(KeyCodesTest, ModifierTwins) {
  const key_case_t cases[] = {
      {42, 42, 54},                                     // left Shift
      {54, 42, 42},                                     // right Shift
      {29, 29, 157},                                    // left Ctrl
      {157, 29, 29},                                    // right Ctrl
      {56, 56, 184},                                    // left Alt
      {184, 56, 56},                                    // right Alt
      {219, 219, 220},                                  // left Windows key
      {220, 219, 219},                                  // right Windows key
      {30, 30, 0},                                      // A
      {0, 0, 0},       {255, 255, 0}, {0x9C, 0x9C, 0},  // keypad Enter is not a twin of Enter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormalizeKeyCode(c.code), c.normalized) << int{c.code};
    EXPECT_EQ(GetTwinKeyCode(c.code), c.twin) << int{c.code};
  }
}

TEST(ClearPadStateTest, ZerosEverythingButCentresThePovs) {
  DIPadState state;
  // Fills the state with a non-zero pattern so that a field the function forgets is noticed.
  std::memset(&state, 0x5A, sizeof(state));
  plovik::input::clear_pad_state(state);
  // DirectInput reports a centred hat as all ones; zero would mean that it is pushed up.
  for (DWORD pov : state.js.rgdwPOV) EXPECT_EQ(pov, 0xFFFFFFFFu);
  EXPECT_EQ(state.js.lX, 0);
  EXPECT_EQ(state.js.rgbButtons[127], 0);
  EXPECT_EQ(state.js.rglFSlider[1], 0);
  EXPECT_EQ(state.stick_x, 0);
  EXPECT_EQ(state.stick_y, 0);
  EXPECT_EQ(state.pov_y, 0);
}

class DirectionKeysTest : public ::testing::Test {
 protected:
  // The stacks store pointers to the two fixture members below, so they must be emptied before
  // those members are destroyed.
  void TearDown() override {
    plovik::input::direction_keys().clear();
    plovik::input::direction_keys_2().clear();
  }
  plovik::input::direction_key_codes_t wasd_{{30, 17, 32, 31}};
  plovik::input::direction_key_codes_t keypad_{{0x47, 0x49, 0x51, 0x4F}};
};

// A new serial is one more than that of the newest entry left, not a count of entries. With 1 and
// 2 pushed, removing 2 makes the next push 2 again; removing 1 instead leaves 2, so the next is 3.
// An empty stack starts at 1.
TEST_F(DirectionKeysTest, SerialsCountPerStackAndTheNewestIsInForce) {
  using namespace plovik::input;
  EXPECT_EQ(current_direction_keys(direction_keys()), nullptr);
  EXPECT_EQ(push_direction_keys(&wasd_), 1);
  EXPECT_EQ(push_direction_keys(&keypad_), 2);
  EXPECT_EQ(push_direction_keys_2(&keypad_), 1);  // the second stack counts on its own
  EXPECT_EQ(current_direction_keys(direction_keys()), &keypad_);
  // The first argument selects the stack, 0 or 1, and the second is the serial. An unknown stack
  // or a serial already removed gives false.
  EXPECT_TRUE(remove_direction_keys(0, 2));
  EXPECT_EQ(current_direction_keys(direction_keys()), &wasd_);
  // The serial continues from the last entry left.
  EXPECT_EQ(push_direction_keys(&keypad_), 2);
  EXPECT_TRUE(remove_direction_keys(0, 1));
  EXPECT_EQ(push_direction_keys(&wasd_), 3);
  EXPECT_FALSE(remove_direction_keys(0, 1));
  EXPECT_FALSE(remove_direction_keys(2, 1));
  EXPECT_TRUE(remove_direction_keys(1, 1));
  EXPECT_TRUE(direction_keys_2().empty());
  EXPECT_TRUE(remove_direction_keys(0, 2));
  EXPECT_TRUE(remove_direction_keys(0, 3));
  EXPECT_EQ(push_direction_keys(&wasd_), 1);  // empty again: starts over
}

// Expected values after the delta is applied; notches is a running total over the sequence, not
// the change made by one step.
struct wheel_step_t {
  int32_t delta;
  int32_t notches;
  int32_t partial;
};

// The first movement starts the partial sum at the reset value against its direction. With
// threshold 60 and reset 59, four deltas of 30 give -29, 1, 31 and then 61, which counts a notch
// and returns to -59. From there -20 reaches -79, so turning back takes one notch off and leaves
// 59.
TEST(WheelCounterTest, NotchesFromDeltas) {
  struct sequence_t {
    const char* what;
    int32_t threshold, reset;
    std::vector<wheel_step_t> steps;
  };
  const sequence_t sequences[] = {
      {"one step back, no reset value", 60, 0, {{-120, -1, 0}}},
      {"one step forward", 60, 59, {{120, 1, -59}}},
      {"a zero delta changes nothing", 60, 59, {{0, 0, INT_MAX}}},
      {"half steps add up", 60, 59, {{30, 0, -29}, {30, 0, 1}, {30, 0, 31}, {30, 1, -59}}},
      {"turning back counts at once", 60, 59, {{120, 1, -59}, {-20, 0, 59}}},
      {"a big delta counts one notch per update", 60, 59, {{360, 1, -59}}},
      {"no wheel: every delta is a notch", 0, 0, {{1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}}},
  };
  for (const auto& seq : sequences) {
    // A new counter per sequence, because partial starts out as INT_MAX and the first movement is
    // treated differently from later ones.
    plovik::input::wheel_counter_t counter;
    int64_t total = 0;
    for (const auto& step : seq.steps) {
      counter.update(step.delta, seq.threshold, seq.reset);
      total += step.delta;
      EXPECT_EQ(counter.notches, step.notches) << seq.what;
      EXPECT_EQ(counter.partial, step.partial) << seq.what;
    }
    EXPECT_EQ(counter.total, total) << seq.what;
  }
}

// The second update adds INT_MAX to a partial sum already near it, which does not fit in 32 bits.
// The result must also avoid kUnset, or the counter would take itself for unused.
TEST(WheelCounterTest, HugeDeltasNeitherOverflowNorUnset) {
  plovik::input::wheel_counter_t counter;
  counter.update(INT_MAX, INT_MAX, 59);
  EXPECT_NE(counter.partial, plovik::input::wheel_counter_t::kUnset);
  counter.update(INT_MAX, INT_MAX, 59);
  EXPECT_NE(counter.partial, plovik::input::wheel_counter_t::kUnset);
  EXPECT_EQ(counter.total, 2 * static_cast<int64_t>(INT_MAX));
  counter.update(nullptr);  // no input object: nothing
  EXPECT_EQ(counter.total, 2 * static_cast<int64_t>(INT_MAX));
}

}  // namespace
