// The shared easing curves at chosen fractions, and fractions outside 0..1.
#include "core/graphic/easing_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace easing_table_test {

using plovik::Ease;

// Entry 4 at 0.25 and entry 5 at 0.0625 both give 0.5, as a square root and a fourth root do.
// Entries 17 and 18 have no row here; the NaN test below covers them.
TEST(EasingTable, EntriesAtChosenFractions) {
  struct case_t {
    int entry;
    double t;
    float expected;
  };
  const case_t cases[] = {
      {0, 0.3, 1.0f},  {1, 0.3, 0.3f},    {2, 1.0, 1.0f},       {3, 0.0, 0.0f},         {3, 1.0, 1.0f},
      {4, 0.25, 0.5f}, {5, 0.0625, 0.5f}, {6, 1.0 / 256, 0.5f}, {7, 1.0 / 65536, 0.5f}, {8, 0.7, 1.0f},
      {9, 0.5, 0.25f}, {10, 0.5, 0.125f}, {11, 0.5, 0.0625f},   {12, 0.25, 0.5f},       {12, 0.75, 0.5f},
      {13, 0.5, 1.0f}, {14, 0.5, 1.0f},   {14, 0.0, 0.0f},      {15, 0.125, 0.5f},      {16, 1.0 / 32, 0.5f},
      {19, 0.2, 1.0f}, {20, 0.25, 0.25f}, {21, 0.25, 0.125f},   {22, 0.25, 0.0625f},
  };
  for (const case_t& c : cases) EXPECT_NEAR(Ease(c.entry, c.t), c.expected, 1e-6) << c.entry << " at " << c.t;
  // Single-precision results: entry 1 rounds t.
  EXPECT_EQ(Ease(1, 0.1), 0.1f);
  // π is the single-precision constant: sin of half of it is not exactly 1.
  const double pi = static_cast<double>(3.1415927f);
  EXPECT_EQ(Ease(13, 0.5), static_cast<float>(std::sin(pi * 0.5)));
  // The cosine of the rounded constant is about 3.8e-15 above -1, so half of the sum is roughly
  // 1.9e-15: tiny, yet still positive as a float.
  EXPECT_EQ(Ease(3, 0.0), static_cast<float>((std::cos(pi) + 1) / 2));
  EXPECT_GT(Ease(3, 0.0), 0.0f) << "not the exact 0 of the real π";
}

// NaN is among the inputs, so a root entry has to turn even that into a number. Results are not
// capped at 1: entry 4 at 1.5 gives about 1.2247.
TEST(EasingTable, RootsOfFractionsOutside0To1AreNumbers) {
  for (int entry : {4, 5, 6, 7, 15, 16, 17, 18})
    for (double t : {-0.5, 1.5, std::nan("")}) {
      const float value = Ease(entry, t);
      EXPECT_FALSE(std::isnan(value)) << entry << " at " << t;
    }
  EXPECT_EQ(Ease(4, -0.5), 0.0f);
  EXPECT_EQ(Ease(15, 1.5), 0.0f) << "u is negative past 1";
  EXPECT_FLOAT_EQ(Ease(4, 1.5), std::sqrt(1.5f)) << "t past 1 has a root";
}

// Entry 22 is the highest one tested as a curve, so 23 and -1 probe just past both ends; each
// returns t, as entry 1 does.
TEST(EasingTable, AnIndexOutsideTheTableIsLinear) {
  EXPECT_EQ(Ease(23, 0.3), 0.3f);
  EXPECT_EQ(Ease(-1, 0.3), 0.3f);
}

}  // namespace
