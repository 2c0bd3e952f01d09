// The staged tweens: a pair that reaches its goal at a fraction of the life
// and then moves on to a second goal (or holds), and a single value that
// reaches its goal at a fraction and holds it; stages without room.
#include "effect/tween/stage_tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/tween/easing.h"

namespace stage_tweens_test {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(StageTweens, TheTwoStagePairReachesAAtTheFractionThenMovesOnToC) {
  const float base[2] = {1.0f, 1.0f};
  const float a[2] = {3.0f, 5.0f};
  const struct {
    double elapsed;
    float k, c;
    float x, y;
  } cases[] = {
      {0.0, 0.2f, 3.0f, 1.0f, 1.0f},  // the start
      {0.1, 0.2f, 3.0f, 2.0f, 3.0f},  // half of the first stage (d = 0.2)
      {0.2, 0.2f, 3.0f, 3.0f, 5.0f},  // A at the fraction
      {0.6, 0.2f, 3.0f, 3.0f, 4.0f},  // half of the second stage, towards (3, 3)
      {1.0, 0.2f, 3.0f, 3.0f, 3.0f},  // (c, c) at the end
      {0.6, 0.2f, 9.0f, 6.0f, 7.0f},  // another c
      {0.0, 0.0f, 3.0f, 3.0f, 5.0f},  // no first stage: A at once
      {1.0, 1.0f, 3.0f, 3.0f, 3.0f},  // no room for the second stage: at its end, not 0 / 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.elapsed << " k " << c.k << " c " << c.c);
    const float b[2] = {c.k, c.c};
    float out[2] = {kNaN, kNaN};
    EXPECT_TRUE(TweenVec2TwoStage(out, base, c.elapsed, 1.0, EaseLinear, a, b));
    EXPECT_NEAR(out[0], c.x, 1e-5f);
    EXPECT_NEAR(out[1], c.y, 1e-5f);
  }
}

TEST(StageTweens, ASwirlWhoseSecondGoalIsItsFirstHoldsIt) {
  const float base[2] = {2.0f, 2.0f};
  const float a[2] = {4.0f, 4.0f};
  const float b[2] = {0.2f, 4.0f};
  for (const double elapsed : {0.12, 0.3, 0.45, 0.6}) {
    float out[2] = {kNaN, kNaN};
    TweenVec2TwoStage(out, base, elapsed, 0.6, EaseLinear, a, b);
    EXPECT_FLOAT_EQ(out[0], 4.0f) << elapsed;
    EXPECT_FLOAT_EQ(out[1], 4.0f) << elapsed;
  }
}

TEST(StageTweens, TheStagedValueReachesItsGoalAtTheFractionAndHolds) {
  const float base[1] = {-1.0f};
  const float a[1] = {-4.0f};
  const struct {
    double elapsed;
    float k;
    float value;
  } cases[] = {
      {0.0, 0.2f, -1.0f}, {0.06, 0.2f, -2.5f}, {0.12, 0.2f, -4.0f},
      {0.6, 0.2f, -4.0f}, {0.9, 0.2f, -4.0f},  // past the lifetime too
      {0.0, 0.0f, -4.0f},                      // no room: the goal at once
  };
  for (const auto& c : cases) {
    float out[1] = {kNaN};
    EXPECT_TRUE(TweenFloatStage(out, base, c.elapsed, 0.6, EaseLinear, a, &c.k));
    EXPECT_NEAR(out[0], c.value, 1e-5f) << c.elapsed << " k " << c.k;
  }
  // The easing shapes the stage: the square root is ahead of the line.
  const float k = 0.5f;
  float eased[1] = {kNaN};
  TweenFloatStage(eased, base, 0.075, 0.6, EaseSqrt, a, &k);
  EXPECT_NEAR(eased[0], -1.0f - 3.0f * std::sqrt(0.25f), 1e-5f);
}

}  // namespace stage_tweens_test
