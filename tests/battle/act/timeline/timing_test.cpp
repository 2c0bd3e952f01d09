// An action's times as the user's motion gives them, and the times that
// motion rows name by selector and offset.
#include "battle/act/timeline/timing.h"

#include <gtest/gtest.h>

#include "battle/battle_screen.h"

namespace timing_test {

namespace act = plovik::battle::act;

// The motion's values come as strike, react, recover, finish and the flag. From them late is the
// larger of react and recover, late_gap is late minus react, and end equals finish.
TEST(Timing, TheMotionsMarksGiveTheFirstTimes) {
  const act::timing_t times(plovik::Interface::motion_info_t{0.25, 0.75, 0.5, 1.5, true});
  EXPECT_EQ(times.strike, 0.25);
  EXPECT_EQ(times.react, 0.75);
  EXPECT_EQ(times.recover, 0.5);
  EXPECT_EQ(times.finish, 1.5);
  EXPECT_EQ(times.flag, 1);
  EXPECT_EQ(times.late, 0.75) << "the later of react and recover";
  EXPECT_EQ(times.late_gap, 0.0);
  EXPECT_EQ(times.end, 1.5);
  EXPECT_EQ(times.release, 0.0);
  EXPECT_EQ(times.settle, 0.0);
  EXPECT_EQ(times.flight, 0.0);
  EXPECT_EQ(times.no_length, 0);
  EXPECT_EQ(times.delay, nullptr);

  // Here recover is the later one: late is 1.25 and late_gap is 1.25 - 0.5 = 0.75.
  const act::timing_t recovering(plovik::Interface::motion_info_t{0.25, 0.5, 1.25, 2.0, false});
  EXPECT_EQ(recovering.late, 1.25);
  EXPECT_EQ(recovering.late_gap, 0.75);
}

// One bit adds the offset to its time, so strike at 0.5 with offset 0.25 gives 0.75. With two bits
// the first time acts as a scale: strike and late with offset 3 give 2 + (3 - 2) * 0.5 = 2.5.
TEST(Timing, ASelectorCountsFromItsTimes) {
  // The times differ from one another, so a selector that picks the wrong one gives a wrong sum.
  act::timing_t times;
  times.strike = 0.5;
  times.react = 0.75;
  times.late = 2.0;
  times.recover = 1.25;
  times.finish = 3.0;
  const struct {
    const char* name;
    int32_t selector;
    // An offset may be negative and then names a moment before the selected time.
    double offset, expected;
  } cases[] = {
      {"base", act::kFromBase, 0.25, 0.25},
      {"strike", act::kFromStrike, 0.25, 0.75},
      {"react", act::kFromReact, -0.25, 0.5},
      {"late", act::kFromLate, 0.5, 2.5},
      {"recover", act::kFromRecover, 0.0, 1.25},
      {"no bit: finish", 0, 0.5, 3.5},
      {"other bits do not count", 0x40000 | 0x1, 0.5, 3.5},
      {"other bits beside one", 0x40000 | act::kFromStrike, 0.25, 0.75},
      // Two bits: the second time plus (offset - second time) x first time.
      {"strike and late", act::kFromStrike | act::kFromLate, 3.0, 2.0 + (3.0 - 2.0) * 0.5},
      {"react and recover", act::kFromReact | act::kFromRecover, 0.25, 1.25 + (0.25 - 1.25) * 0.75},
      {"base first scales to nothing", act::kFromBase | act::kFromReact, 5.0, 0.75},
      {"offset equal to the second time", act::kFromStrike | act::kFromLate, 2.0, 2.0},
      {"three bits: the first two count", act::kFromStrike | act::kFromReact | act::kFromLate, 1.75,
       0.75 + (1.75 - 0.75) * 0.5},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(act::time_of(times, c.selector, c.offset), c.expected) << c.name;
}

}  // namespace timing_test
