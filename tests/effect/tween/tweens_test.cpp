// The tween callbacks as the render items drive them, the curve of the
// falling tween, and the two emission helpers.
#include "effect/tween/tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect/tween/easing.h"
#include "effect/tween/emit_rate.h"
#include "plib/xorshift.h"
#include "support/effect_harness.h"

namespace tweens_test {

constexpr float kPi = 3.1415927f;

// The channel's value after one call: out starts as NaN so that a callback
// that skips a component shows.
std::vector<float> run(TweenFunc tween, std::vector<float> base, double elapsed, double lifetime,
                       EaseFunc easing, std::vector<float> a, std::vector<float> b = {0, 0, 0, 0},
                       bool* going_on = nullptr) {
  base.resize(4, 0.0f);
  a.resize(4, 0.0f);
  b.resize(4, 0.0f);
  std::vector<float> out(4, std::numeric_limits<float>::quiet_NaN());
  const bool result = tween(out.data(), base.data(), elapsed, lifetime, easing, a.data(), b.data());
  if (going_on) *going_on = result;
  return out;
}

void expect_near(const std::vector<float>& actual, const std::vector<float>& expected, const char* what) {
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << " [" << i << "]";
}

TEST(Tweens, InterpolationsMoveEveryComponentOfTheirWidth) {
  const struct {
    TweenFunc tween;
    int width;
    const char* name;
  } cases[] = {{TweenFloat, 1, "TweenFloat"},
               {TweenVec2, 2, "TweenVec2"},
               {TweenVec3, 3, "TweenVec3"},
               {TweenVec4, 4, "TweenVec4"},
               {TweenColor, 4, "TweenColor"}};
  for (const auto& c : cases) {
    // A quarter of a 2-second life, eased by t²: 1/16 of the way.
    const auto out = run(c.tween, {1, 2, 3, 4}, 0.5, 2.0, EaseSquare, {17, 34, 51, 68});
    const std::vector<float> expected{2, 4, 6, 8};
    expect_near(out, std::vector<float>(expected.begin(), expected.begin() + c.width), c.name);
    if (c.width < 4) {
      EXPECT_TRUE(std::isnan(out[c.width])) << c.name << " wrote past its width";
    }
  }
}

TEST(Tweens, EnvelopeRisesHoldsAndFalls) {
  const struct {
    float rise, fall;
    double f;
    float expected;
  } cases[] = {
      // No rise, fall from 0.7: the base for 70 % of the life, then linearly to 0.
      {0.0f, 0.7f, 0.0, 0.8f},
      {0.0f, 0.7f, 0.5, 0.8f},
      {0.0f, 0.7f, 0.85, 0.4f},
      {0.0f, 0.7f, 1.0, 0.0f},
      // A rise over the first fifth.
      {0.2f, 0.8f, 0.1, 0.4f},
      {0.2f, 0.8f, 0.3, 0.8f},
      // A fall that starts at the very end leaves nothing at the end, not NaN.
      {0.2f, 1.0f, 0.9, 0.8f},
      {0.2f, 1.0f, 1.0, 0.0f},
      {0.2f, 1.0f, 1.1, 0.0f},
  };
  for (const auto& c : cases) {
    const auto out = run(TweenEnvelope, {0.8f}, c.f * 2.0, 2.0, EaseLinear, {c.rise}, {c.fall});
    EXPECT_NEAR(out[0], c.expected, 1e-6) << "rise " << c.rise << " fall " << c.fall << " at " << c.f;
  }
}

TEST(Tweens, FractionTweensReachTheTargetAtTheirFractionAndHold) {
  const struct {
    double elapsed;
    float fraction;
    EaseFunc easing;
    float expected;  // of a channel from 2 to 12 over a 2-second life
  } cases[] = {
      {0.0, 0.6f, EaseLinear, 2.0f},
      {0.6, 0.6f, EaseLinear, 7.0f},     // half of the 1.2 s of growth
      {1.2, 0.6f, EaseLinear, 12.0f},    // there at 0.6 of the life
      {1.8, 0.6f, EaseLinear, 12.0f},    // and held, never overshooting
      {5.0, 0.6f, EaseLinear, 12.0f},    // past the life too
      {0.6, 0.6f, EaseSquare, 4.5f},     // the easing shapes the growth
      {0.5, 1.0f, EaseLinear, 4.5f},     // fraction 1 is the plain lerp
      {0.0, 0.0f, EaseLinear, 12.0f},    // no room to grow: the target at once,
      {1.0, -1.0f, EaseLinear, 12.0f},   // never 0 / 0 or a negative span
  };
  for (const auto& c : cases) {
    const auto one = run(TweenFloatFraction, {2}, c.elapsed, 2.0, c.easing, {12}, {c.fraction});
    EXPECT_NEAR(one[0], c.expected, 1e-5) << "float at " << c.elapsed << " fraction " << c.fraction;
    EXPECT_TRUE(std::isnan(one[1])) << "TweenFloatFraction wrote past its width";
    const auto two = run(TweenVec2Fraction, {2, -2}, c.elapsed, 2.0, c.easing, {12, 8}, {c.fraction});
    expect_near(two, {c.expected, c.expected - 4}, "TweenVec2Fraction");
    EXPECT_TRUE(std::isnan(two[2])) << "TweenVec2Fraction wrote past its width";
  }
}

TEST(Tweens, DriftsTakeSecondsNotFractions) {
  for (double lifetime : {0.6, 1.0, 5.0, 100.0}) {
    EXPECT_NEAR(run(DriftFloat, {0}, 0.5, lifetime, EaseLinear, {2})[0], 1.0f, 1e-6) << lifetime;
    expect_near(run(DriftVec3, {1, 1, 1}, 0.5, lifetime, EaseLinear, {2, -2, 4}), {2, 0, 3}, "DriftVec3");
    expect_near(run(DriftVec4, {0, 0, 1, 1}, 0.5, lifetime, EaseLinear, {0, -5, 0, -5}), {0, -2.5f, 1, -1.5f},
                "DriftVec4");
  }
  // Thrown up at 10 per second under −10 per second²: after 2 s back at the start height.
  expect_near(run(AccelerateVec3, {1, 2, 3}, 2.0, 0.5, EaseLinear, {1, 10, 0}, {0, -10, 0}), {3, 2, 3},
              "AccelerateVec3");
}

TEST(Tweens, OtherFamiliesNamesAreTheSameCallbacks) {
  EXPECT_EQ(TweenFloatRate, DriftFloat);
  EXPECT_EQ(TweenVec3Rate, DriftVec3);
  EXPECT_EQ(TweenVec4Rate, DriftVec4);
  EXPECT_EQ(TweenBallistic, &AccelerateVec3);
  EXPECT_EQ(TweenToss, &TweenSwoop);
  EXPECT_EQ(TweenTossPair, &TweenSwing);
  EXPECT_EQ(TweenSpherical, &TweenOrbit);
}

TEST(Tweens, ArcHopsToTheTargetHeightAtHalfLife) {
  expect_near(run(TweenArc, {0, 0, 0}, 0.5, 1.0, nullptr, {10, 5, 20}), {5, 5, 10}, "half");
  expect_near(run(TweenArc, {0, 1, 0}, 0.25, 1.0, nullptr, {10, 5, 20}), {2.5f, 1 + 4 * std::sin(kPi / 4), 5},
              "quarter");
  expect_near(run(TweenArc, {0, 1, 0}, 1.0, 1.0, nullptr, {10, 5, 20}), {10, 1, 20}, "landed");
}

TEST(Tweens, BounceMakesTwoHopsAlongTheOffset) {
  const struct {
    double f;
    float x, y;
  } cases[] = {{0.25, 3.5f, 4.0f}, {0.5, 7.0f, 0.0f}, {0.75, 8.5f, 2.0f}, {1.0, 10.0f, 0.0f}};
  for (const auto& c : cases) {
    const auto out = run(TweenBounce, {0, 0, 1}, c.f, 1.0, EaseLinear, {10, 4, 2});
    EXPECT_NEAR(out[0], c.x, 1e-5) << c.f;
    EXPECT_NEAR(out[1], c.y, 1e-5) << c.f;
    EXPECT_NEAR(out[2], 1 + c.x / 5, 1e-5) << c.f;
  }
}

TEST(Tweens, CurvePassesTheMiddleAndKeepsFallingPastItsLife) {
  // From (0, 4) to (8, 2) through (4, 6): M = (base + A) / 2 + B.
  const std::vector<float> base{0, 4, 0}, target{8, 2, 0}, lift{0, 3, 0};
  const struct {
    double f;
    float x, y;
    bool going_on;
  } cases[] = {
      {0.25, 2.0f, 5.75f, true}, {0.5, 4.0f, 6.0f, true},    {1.0, 8.0f, 2.0f, true},
      {1.1, 8.8f, 0.48f, true},  {1.2, 9.6f, -1.28f, false},
  };
  for (const auto& c : cases) {
    bool going_on = !c.going_on;
    const auto out = run(TweenCurve, base, c.f, 1.0, nullptr, target, lift, &going_on);
    EXPECT_NEAR(out[0], c.x, 1e-4) << c.f;
    EXPECT_NEAR(out[1], c.y, 1e-4) << c.f;
    EXPECT_EQ(going_on, c.going_on) << c.f;
  }
  // Smooth through the middle point: the two segments meet with one tangent.
  const D3DXVECTOR3 p0(0, 0, 0), p1(2, 3, 0), p2(6, 0, 0);
  const D3DXVECTOR3 before = CurvePoint(p0, p1, p2, 0.5 - 1e-3), after = CurvePoint(p0, p1, p2, 0.5 + 1e-3);
  EXPECT_NEAR((after.y - before.y) / (after.x - before.x), 0.0f, 1e-2);
  EXPECT_NEAR(CurvePoint(p0, p1, p2, 1.0).x, 6.0f, 1e-6);
}

TEST(Tweens, SwoopTossesFallsAndSwaysByThePhaseInItsEasingSlot) {
  const EaseFunc phase = EaseSlotPhase(25);
  EXPECT_EQ(PhaseOfEaseSlot(phase), 25);
  const struct {
    double f;
    float x, y;
  } cases[] = {
      {0.0375, static_cast<float>(0.3 * std::sin(4 * (0.25 + 0.15))), 5.0f},
      {0.375, static_cast<float>(4 * std::pow(0.5, 1.5) + 0.3 * std::sin(4 * (0.25 + 0.375))),
       static_cast<float>(10 - 10 * std::pow(0.5, 1.5))},
      {0.8, static_cast<float>(4 + 0.3 * std::sin(4 * (0.25 + 0.6))), 0.0f},
  };
  for (const auto& c : cases) {
    const auto out = run(TweenSwoop, {0, 0, 0}, c.f, 1.0, phase, {0, 10, 0}, {4, 0, 0});
    EXPECT_NEAR(out[0], c.x, 1e-5) << c.f;
    EXPECT_NEAR(out[1], c.y, 1e-5) << c.f;
  }
}

TEST(Tweens, SwingFlipsBetweenBaseAndTargetUntilSixtyPercent) {
  const std::vector<float> base{1, 1}, target{3, 5}, turn{kPi / 2, kPi};
  expect_near(run(TweenSwing, base, 0.1, 1.0, nullptr, target, turn), {3, 5}, "held phase");
  expect_near(run(TweenSwing, base, 0.375, 1.0, nullptr, target, turn), {1, 1}, "half a turn on");
  expect_near(run(TweenSwing, base, 0.7, 1.0, nullptr, target, turn), {1, 1}, "settled");
}

TEST(Tweens, OrbitPlacesOnTheSphereOfTheInterpolatedAngles) {
  expect_near(run(TweenOrbit, {1, 2, 3}, 0.5, 1.0, EaseLinear, {0, 0, 2}, {kPi, 0, 2}), {1, 2, 5}, "azimuth");
  expect_near(run(TweenOrbit, {1, 2, 3}, 0.5, 1.0, EaseLinear, {0, kPi / 2, 0}, {0, kPi / 2, 2}), {1, 3, 3},
              "elevation and radius");
}

TEST(Tweens, WobbleCirclesAboutTheLineToTheTarget) {
  // B: ω = π/2 per second, radius 2, heading φ = π/2 (the circle's x is along z).
  expect_near(run(TweenWobble, {1, 2, 3}, 0.0, 4.0, EaseLinear, {5, -6, 3}, {kPi / 2, 2, kPi / 2}), {1, 2, 5},
              "the start: cos ωt = 1 along the heading");
  expect_near(run(TweenWobble, {1, 2, 3}, 1.0, 4.0, EaseLinear, {5, -6, 3}, {kPi / 2, 2, kPi / 2}), {2, 2, 3},
              "a quarter of the way, a quarter turn: sin ωt = 1 up");
  expect_near(run(TweenWobble, {1, 2, 3}, 4.0, 4.0, EaseLinear, {5, -6, 3}, {kPi / 2, 2, kPi / 2}),
              {5, -6, 5}, "the end: the target and a full turn");
}

TEST(EmitRate, CountTicksCountsIntervalsPassedAndNothingForBadInput) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double interval, elapsed, step;
    unsigned expected;
  } cases[] = {
      {0.1, 0.35, 0.1, 1},
      {0.1, 0.05, 0.1, 0},
      {0.25, 1.0, 1.0, 4},
      {0.5, 2.2, 0.1, 0},
      {0.0, 0.35, 0.1, 0},
      {-0.1, 0.35, 0.1, 0},
      {-0.1, 0.35, -0.2, 0},
      {kNaN, 0.35, 0.1, 0},
      {kInf, 0.35, 0.1, 0},
      {0.1, kNaN, 0.1, 0},
      {0.1, 0.35, kInf, 0},
      {0.1, 0.35, -0.2, 0},
      {1e-300, 1e10, 1e10, std::numeric_limits<unsigned>::max()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CountTicks(c.interval, c.elapsed, c.step), c.expected)
        << c.interval << ", " << c.elapsed << ", " << c.step;
}

class EmitRateEngine : public ::testing::Test {
 protected:
  void TearDown() override { plovik::Xorshift::global() = saved_; }
  plovik::Xorshift::xorshift_t<128> saved_ = plovik::Xorshift::global();
};

TEST_F(EmitRateEngine, RandomRangeTakesOneWordOfTheSharedEngine) {
  auto& engine = plovik::Xorshift::global();
  engine = plovik::Xorshift::xorshift_t<128>{};
  plovik::Xorshift::xorshift_t<128> expected = engine;
  EXPECT_EQ(RandomRange({2, 2}), 2.0);
  expected.next();
  EXPECT_EQ(engine.w, expected.w);
  EXPECT_EQ(engine.x, expected.x);
  const double word = expected.next();
  EXPECT_EQ(RandomRange({1, 3}), 1 + word / 4294967296.0 * 2);
  EXPECT_EQ(engine.w, expected.w);
}

}  // namespace tweens_test

namespace tweens_test {

// The harness's seed setter and draw counter, which later effect tests use
// to pin the draws an effect makes from the shared engine.
TEST(EffectEngineHarness, TheCounterSeesEveryDrawFromTheSeed) {
  effect_test::seed_engine(1, 2, 3, 4);
  const effect_test::draw_counter_t counter;
  EXPECT_EQ(counter.draws(), 0);
  for (int i = 0; i < 3; ++i) RandomRange({0, 1});
  EXPECT_EQ(counter.draws(), 3);
  EaseFlicker(0.5);
  EXPECT_EQ(CountTicks(0.1, 0.35, 0.1), 1u);  // draws nothing
  EXPECT_EQ(counter.draws(), 4);
  effect_test::seed_engine(5, 6, 7, 8);
  EXPECT_EQ(counter.draws(64), -1) << "a reseeded engine is not on the counted path";
}

}  // namespace tweens_test
