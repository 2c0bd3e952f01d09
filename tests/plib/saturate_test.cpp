/*
 * Checks number conversions and integer steps that stop at the largest or smallest value of the
 * target type instead of overflowing.
 */
#include "plib/saturate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plovik {
namespace {

TEST(SaturateTest, DoublesStopAtTheBounds) {
  struct case_t {
    double value;
    int32_t expected;
  };
  // Fractions are cut toward zero, so 12.9 gives 12 and 2147483646.5 still fits below the upper
  // bound. NaN lies on neither side of the bounds and has its own result, 0.
  const case_t cases[] = {
      {12.9, 12},
      {-12.9, -12},
      {2147483646.5, 2147483646},
      {2147483647.0, 2147483647},
      {1e12, 2147483647},
      {std::numeric_limits<double>::infinity(), 2147483647},
      {-2147483648.0, std::numeric_limits<int32_t>::min()},
      {-1e12, std::numeric_limits<int32_t>::min()},
      {std::nan(""), 0},
  };
  for (const case_t& c : cases) EXPECT_EQ(saturate_int32(c.value), c.expected) << c.value;
}

TEST(SaturateTest, DoublesBecomeFloatsWithinTheFloatRange) {
  constexpr float largest = std::numeric_limits<float>::max();
  struct case_t {
    double value;
    float expected;
  };
  const case_t cases[] = {
      {0.1, 0.1f},
      {-2.5, -2.5f},
      {static_cast<double>(largest), largest},
      {1e300, largest},
      {-1e300, -largest},
      {std::numeric_limits<double>::infinity(), largest},
      {-std::numeric_limits<double>::infinity(), -largest},
  };
  for (const case_t& c : cases) EXPECT_EQ(saturate_float(c.value), c.expected) << c.value;
  // NaN passes through here, unlike in the integer conversion. It equals nothing, itself included,
  // so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(saturate_float(std::nan(""))));
}

TEST(SaturateTest, SumsAndCountersHoldAtTheirLargestValue) {
  // The true sum, 2147483700, is 53 above the largest int32.
  EXPECT_EQ(saturating_add(2147483600, 100), 2147483647);
  EXPECT_EQ(saturating_add(-2147483600, -100), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(saturating_add(5, -7), -2);
  EXPECT_EQ(saturating_increment<uint32_t>(0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(saturating_increment<int32_t>(41), 42);
}

}  // namespace
}  // namespace plovik
