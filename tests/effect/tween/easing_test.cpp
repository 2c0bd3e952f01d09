// The easing vocabulary: the 23 table entries under their names with the
// values of their curves, the pulses outside the table, and the flicker that
// takes one word of the program-wide engine.
#include "effect/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plib/xorshift.h"

namespace easing_test {

// Restores the program-wide engine after a test that moves it.
class EasingEngine : public ::testing::Test {
 protected:
  // Runs after the test body even when an assertion has ended it early, so later tests find the
  // engine where it was.
  void TearDown() override { plovik::Xorshift::global() = saved_; }
  plovik::Xorshift::xorshift_t<128> saved_ = plovik::Xorshift::global();
};

TEST(Easing, EachNameIsItsTableEntryWithItsCurve) {
  const struct {
    int index;
    EaseFunc function;
    float at_quarter;
  } cases[] = {
      {0, EaseOne, 1.0f},
      {1, EaseLinear, 0.25f},
      {2, EaseSineOut, 0.38268343f},
      {3, EaseSmooth, 0.14644661f},
      {4, EaseSqrt, 0.5f},
      {5, EaseRoot4, 0.70710678f},
      {6, EaseRoot8, 0.84089642f},
      {7, EaseRoot16, 0.91700404f},
      {8, EasePowOne, 1.0f},
      {9, EaseSquare, 0.0625f},
      {10, EaseCube, 0.015625f},
      {11, EaseQuartic, 0.00390625f},
      {12, EaseTriangle, 0.5f},
      {13, EaseSineBump, 0.70710678f},
      {14, EaseSmoothBump, 0.5f},
      {15, EaseTriSqrt, 0.70710678f},
      {16, EaseTriRoot4, 0.84089642f},
      {17, EaseTriRoot8, 0.91700404f},
      {18, EaseTriRoot16, 0.95760328f},
      {19, EaseTriPowOne, 1.0f},
      {20, EaseTriSquare, 0.25f},
      {21, EaseTriCube, 0.125f},
      {22, EaseTriQuartic, 0.0625f},
  };
  for (const auto& c : cases) {
    // Comparing the pointers tells apart entries whose curves agree at a quarter: EaseSqrt,
    // EaseTriangle and EaseSmoothBump all give 0.5 there.
    EXPECT_EQ(easing_table[c.index], c.function) << "entry " << c.index;
    // The triangle is 0.5 at a quarter, so its shaped variants follow from that: EaseTriCube gives
    // 0.5³ = 0.125.
    EXPECT_NEAR(c.function(0.25), c.at_quarter, 2e-6) << "entry " << c.index;
  }
}

TEST(Easing, ConstantEntriesAreOneAndTriangleEntriesPeakAtTheMiddle) {
  // The inputs reach below 0 and above 1, since a constant entry must not depend on the fraction
  // at all.
  for (int index : {0, 8, 19})
    for (double x : {-0.5, 0.0, 0.3, 0.5, 1.0, 1.7})
      EXPECT_EQ(easing_table[index](x), 1.0f) << index << " " << x;
  // Entry 19 belongs to the triangle family but is missing here because it is constant: it is 1 at
  // the ends as well.
  for (int index : {12, 13, 14, 15, 16, 17, 18, 20, 21, 22}) {
    EXPECT_NEAR(easing_table[index](0.0), 0.0f, 1e-6) << index;
    EXPECT_NEAR(easing_table[index](1.0), 0.0f, 1e-6) << index;
    EXPECT_NEAR(easing_table[index](0.5), 1.0f, 1e-6) << index;
  }
}

TEST(Easing, RootsOfFractionsOutsideTheRangeGiveZeroNotNaN) {
  // NaN compares unequal to everything, so equality with 0 also rules out a NaN.
  for (EaseFunc root : {EaseSqrt, EaseRoot4, EaseRoot8, EaseRoot16}) EXPECT_EQ(root(-0.2), 0.0f);
  for (EaseFunc root : {EaseTriSqrt, EaseTriRoot4, EaseTriRoot8, EaseTriRoot16}) {
    EXPECT_EQ(root(1.2), 0.0f);
    EXPECT_EQ(root(-0.3), 0.0f);
  }
}

TEST(Easing, AbsoluteSinePulsesPeakNTimesPerUnit) {
  const struct {
    EaseFunc function;
    // The first peak lies at 1/(2N) and the zero after it at 1/N: 1/6 and 1/3 for three pulses.
    double peak, trough;
  } cases[] = {{EaseAbsSin2, 0.25, 0.5}, {EaseAbsSin3, 1.0 / 6, 1.0 / 3}, {EaseAbsSin4, 0.125, 0.25}};
  for (const auto& c : cases) {
    EXPECT_NEAR(c.function(c.peak), 1.0f, 1e-6);
    EXPECT_NEAR(c.function(c.peak + 2 * c.trough), 1.0f, 1e-5);  // the next pulse is up, not down
    EXPECT_NEAR(c.function(c.trough), 0.0f, 1e-6);
  }
}

TEST_F(EasingEngine, FlickerDrawsOneWordAndHidesOnOddWords) {
  auto& engine = plovik::Xorshift::global();
  // Look for an odd and an even next word from a fixed start.
  engine = plovik::Xorshift::xorshift_t<128>{};
  for (bool want_odd : {true, false}) {
    for (;;) {
      // The word is tried on a copy; the engine itself moves only past words of the wrong parity,
      // so the wanted word is still undrawn when the loop ends.
      plovik::Xorshift::xorshift_t<128> probe = engine;
      if (((probe.next() & 1u) != 0) == want_odd) break;
      engine.next();
    }
    // Copied before the call and moved by one word, this is the state the flicker must leave
    // behind.
    plovik::Xorshift::xorshift_t<128> expected = engine;
    const uint32_t word = expected.next();
    EXPECT_EQ(EaseFlicker(0.75), want_odd ? 0.0f : 0.75f) << word;
    EXPECT_EQ(engine.w, expected.w);
    EXPECT_EQ(engine.x, expected.x);
  }
}

}  // namespace easing_test
