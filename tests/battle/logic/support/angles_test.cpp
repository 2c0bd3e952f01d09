// Wrapping into a period, the facing of an offset and the rules' hypot.
#include "battle/logic/support/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "battle/presentation_link.h"

// Declared by hand here so that the table test below can call the registration itself.
void register_battle_logic();

namespace angles_test {

using plovik::battle::cyclic_t;
using plovik::battle::direction_of_f;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(CyclicWrap, Values) {
  struct case_t {
    float value, period, expected;
  };
  // A wrapped value counts up from 0, so -5 in a period of 2 leaves -1 and comes back as 1. A zero
  // or negative period gives 0. The infinities end at the two ends of the range: minus infinity
  // gives 0, plus infinity the period itself, so a result can equal the period.
  const case_t cases[] = {
      {-1.0f, kTwoPi, kTwoPi - 1.0f},
      {7.0f, kTwoPi, 7.0f - kTwoPi},
      {0.0f, kTwoPi, 0.0f},
      {3.0f, 2.0f, 1.0f},
      {-2.0f, 2.0f, 0.0f},  // one whole period below 0 comes back to 0, not to the period
      {-5.0f, 2.0f, 1.0f},
      {5.0f, 0.0f, 0.0f},
      {5.0f, -3.0f, 0.0f},
      {-kInf, 2.0f, 0.0f},
      {kInf, 2.0f, 2.0f},
  };
  for (const case_t& c : cases)
    EXPECT_FLOAT_EQ(cyclic_t{c.period}.wrap(c.value), c.expected) << c.value << " in " << c.period;
  // NaN equals nothing, itself included, so these cases can't go in the table above. An infinite
  // period gives NaN even for an ordinary value.
  EXPECT_TRUE(std::isnan(cyclic_t{2.0f}.wrap(kNaN)));
  EXPECT_TRUE(std::isnan(cyclic_t{kNaN}.wrap(1.0f)));
  EXPECT_TRUE(std::isnan(cyclic_t{kInf}.wrap(1.0f)));
}

TEST(DirectionOfOffset, EightWaysClockwiseFromNorth) {
  struct case_t {
    float x, z;
    int32_t facing;
  };
  // North is negative z and east positive x; a zero offset has no facing and gives -1. Each facing
  // covers 45 degrees centred on its direction: (2, -5) lies about 21.8 degrees from north, inside
  // the 22.5 limit, so it is still 0.
  const case_t cases[] = {
      {0.0f, 0.0f, -1},  {0.0f, -1.0f, 0}, {1.0f, -1.0f, 1}, {1.0f, 0.0f, 2},
      {1.0f, 1.0f, 3},   {0.0f, 1.0f, 4},  {-1.0f, 1.0f, 5}, {-1.0f, 0.0f, 6},
      {-1.0f, -1.0f, 7}, {5.0f, -1.0f, 2}, {2.0f, -5.0f, 0},  // just west of the north-east eighth's edge
      {-3.0f, -0.5f, 6}, {0.1f, 30.0f, 4},
  };
  for (const case_t& c : cases) EXPECT_EQ(direction_of_f(c.x, c.z), c.facing) << c.x << ", " << c.z;
}

TEST(DirectionOfOffset, FillsThePresentationTable) {
  auto& table = plovik::battle::presentation_table();
  const plovik::battle::presentation_table_t saved = table;
  const plovik::battle::rules_table_t saved_rules = plovik::battle::rules_table();
  // Cleared first, so that a filled entry can only come from the registration call.
  table.direction_of_f = nullptr;
  register_battle_logic();
  const bool filled = static_cast<bool>(table.direction_of_f);
  // -2 is neither a facing nor the -1 of a zero offset, so an unfilled entry can't pass for an
  // answer.
  const int32_t west = filled ? table.direction_of_f(-1.0f, 0.0f) : -2;
  // Both tables outlive this test, so they are put back before the checks, which work on the
  // copied results.
  table = saved;
  plovik::battle::rules_table() = saved_rules;
  EXPECT_TRUE(filled);
  EXPECT_EQ(west, 6);
}

// Only the x of each argument counts: 3 and 4 give 5, and the large y values would change the
// result if they were used.
TEST(HypotOfXComponents, UsesBothXAndNoY) {
  EXPECT_FLOAT_EQ(plovik::battle::hypot_f({3.0f, 100.0f}, {4.0f, -7.0f}), 5.0f);
}

}  // namespace angles_test
