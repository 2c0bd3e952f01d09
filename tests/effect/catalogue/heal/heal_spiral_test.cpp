// The heal spiral in its two forms and the simple heal shower: how long they
// run, what they emit per tick (several ticks in one step included), the
// glint count the cross form honours, and the sounds.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/catalogue/heal/heal.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "heal_fixture.h"

namespace heal_spiral_test {

using efEffect::CHeal;

class HealSpiral : public heal_test::heal_fixture_t {
 protected:
  CHeal* heal(int32_t glints, uint8_t cross) {
    return new CHeal(D3DXVECTOR3(1.0f, 2.0f, 3.0f), 0xC85050F0u, 1.0f, 0.5f, glints, cross);
  }
};

TEST_F(HealSpiral, TheBallFormEndsWithTheStepThatReachesItsSpiralTimeAndNeverGlints) {
  CHeal* effect = heal(5, 0);
  // Steps of 0.25 s: each covers 12 or 13 ticks of 0.02 s; the third reaches 0.75.
  EXPECT_EQ(frames_until_gone(effect, 0.25), 3);
  EXPECT_EQ(traced("ball_05"), 2u * 37u);
  EXPECT_EQ(traced("cross_00"), 0u);
  EXPECT_EQ(traced("cross_01"), 0u);
  EXPECT_EQ(played("ef071"), 1u);
  EXPECT_EQ(played("ef108"), 0u);
}

TEST_F(HealSpiral, TheFirstPairStandsOnOppositeSidesOfTheWidestRingAndFades) {
  heal(0, 0);
  frames.step(0.0);
  frames.step(0.02);
  const auto balls = showing("ball_05");
  ASSERT_EQ(balls.size(), 2u);
  // τ = 0: radius 3 s1 along x at the foot of the spiral.
  const float want_x[] = {-2.0f, 4.0f};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(balls[i].params.position[0], want_x[i], 1e-4f);
    EXPECT_NEAR(balls[i].params.position[1], 2.0f, 1e-4f);
    EXPECT_NEAR(balls[i].params.position[2], 3.0f, 1e-4f);
    EXPECT_EQ(balls[i].params.colour, 0xC85050F0u);
    EXPECT_GE(balls[i].lifetime, 0.5);
    EXPECT_LT(balls[i].lifetime, 0.8);
    EXPECT_EQ(balls[i].opacity.func, TweenEnvelope);
    EXPECT_FLOAT_EQ(balls[i].opacity.a[0], 0.1f);
    EXPECT_FLOAT_EQ(balls[i].opacity.b[0], 0.7f);
    EXPECT_EQ(balls[i].position.func, DriftVec3);
    EXPECT_LE(balls[i].position.a[1], -0.5f);
  }
}

TEST_F(HealSpiral, TheCrossFormBurstsThenGlintsForExactlyItsCountOfTicks) {
  struct case_t {
    int32_t glints;
    double step;          // the steps after the burst
    int frames_after;     // updates after the burst until it ends
    size_t glint_stars;   // "cross_01" stars of the ice glints
  };
  const case_t cases[] = {
      {0, 0.03, 0, 0},
      {-3, 0.03, 0, 0},  // a negative count is none
      {2, 0.03, 4, 4},   // ticks at 0.05 and 0.10 of the glint time
      {2, 0.5, 1, 4},    // one step over ten ticks still makes two
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.glints);
    ClearEffects();
    trace.clear();
    sounds.clear();
    CHeal* effect = heal(c.glints, 1);
    frames.step(0.0);
    frames.step(0.69);
    ASSERT_TRUE(live(effect));
    const size_t spiral = traced("cross_00");
    EXPECT_EQ(spiral, 2u * 34u);
    frames.step(0.01);  // the burst
    EXPECT_EQ(traced("cross_00"), spiral + 2u + 32u);
    if (c.frames_after == 0) {
      EXPECT_FALSE(live(effect));
      EXPECT_EQ(played("ef108"), 0u);
      continue;
    }
    ASSERT_TRUE(live(effect));
    EXPECT_EQ(played("ef108"), 1u);
    int n = 0;
    while (live(effect) && n < 50) {
      frames.step(c.step);
      ++n;
    }
    EXPECT_EQ(n, c.frames_after);
    EXPECT_EQ(traced("cross_01"), c.glint_stars);
  }
}

TEST_F(HealSpiral, TheBurstCrossesTwinkleInTheColourPartAndFlyUp) {
  heal(0, 1);
  frames.step(0.0);
  frames.step(0.7);
  const auto crosses = showing("cross_00");
  ASSERT_EQ(crosses.size(), 2u * 35u + 32u);
  for (size_t i = crosses.size() - 32; i < crosses.size(); ++i) {
    const auto& cross = crosses[i];
    EXPECT_EQ(cross.params.colour, 0x005050F0u);
    EXPECT_NEAR(cross.params.position[1], 7.0f, 1e-4f);  // Py + 5 s1
    EXPECT_EQ(cross.position.func, AccelerateVec3);
    EXPECT_GE(cross.position.a[1], 5.0f);
    EXPECT_LT(cross.position.a[1], 8.0f);
    EXPECT_FLOAT_EQ(cross.position.b[1], -10.0f);
    EXPECT_LE(std::hypot(cross.position.a[0], cross.position.a[2]), 3.0f);
    // Towards ⌊(w mod 127 + 128) × 200 / 255⌋ / 255, ten blinks.
    EXPECT_EQ(cross.opacity.ease, EaseAbsSin10);
    EXPECT_GE(cross.opacity.a[0], 100.0f / 255.0f);
    EXPECT_LE(cross.opacity.a[0], 199.0f / 255.0f);
  }
}

TEST_F(HealSpiral, HidingEndsItAtTheNextUpdateAndMovingItMovesLaterSparkles) {
  CHeal* effect = heal(2, 0);
  frames.step(0.0);
  const float moved[3] = {10.0f, 0.0f, 0.0f};
  effect->SetPosition(moved);
  frames.step(0.02);
  EXPECT_NEAR(showing("ball_05").back().params.position[0], 13.0f, 1e-4f);
  effect->SetVisible(0);
  const size_t before = trace.items().size();
  frames.step(0.02);
  EXPECT_FALSE(live(effect));
  EXPECT_EQ(trace.items().size(), before);
}

TEST_F(HealSpiral, TheSimpleHealShowersForFourTenthsWithTwoGlintTicks) {
  auto* effect = new efEffect::CSimpleHeal(1.0f, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  // 0.25 s then 0.25 s: 25 and 25 sparkles, glint ticks at 0.1 and 0.2 only.
  EXPECT_EQ(frames_until_gone(effect, 0.25), 2);
  EXPECT_EQ(traced("cross_00"), 50u);
  EXPECT_EQ(traced("cross_01"), 4u);
  const auto glow = showing("circle_01");
  ASSERT_EQ(glow.size(), 4u);
  for (const auto& g : glow) EXPECT_EQ(rgb(g), 0x5050F0u);
  for (const auto& sparkle : showing("cross_00")) {
    EXPECT_EQ(sparkle.params.colour, 0x005050F0u);
    EXPECT_EQ(sparkle.position.func, TweenVec3);
    const float drop = sparkle.params.position[1] - sparkle.position.a[1];
    EXPECT_GE(drop, 3.0f - 1e-4f);
    EXPECT_LT(drop, 5.0f + 1e-4f);
  }
  EXPECT_TRUE(sounds.plays().empty());
}

TEST_F(HealSpiral, RequestRowsReadTheirParametersAndSizedRowsTheSize) {
  EffectRequest request;
  request.position[1] = 4.0f;
  request.size = 0.7f;
  request.parameter2 = effect_word_t::of_float(3.9f);
  request.parameter3 = effect_word_t::of_float(0.0f);
  CHeal* blue = SpawnHealOf(heal_variant_t::blue_cross, request);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(blue->glints, 3);
  EXPECT_FLOAT_EQ(blue->s1, 1.0f);  // parameter 3 of 0 is 1
  EXPECT_FLOAT_EQ(blue->s2, 0.7f);
  EXPECT_EQ(blue->cross, 1);
  EXPECT_FLOAT_EQ(blue->position.y, 4.0f);
  CHeal* green = SpawnHealOf(heal_variant_t::green_ball, request);
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->glints, 0);
  EXPECT_EQ(green->cross, 0);
  EXPECT_EQ(green->heal_colour, 0xC828C828u);

  CHeal* rose = SpawnHealOf(heal_variant_t::rose_glints, D3DXVECTOR3(0, 0, 0), 6.0f);
  ASSERT_NE(rose, nullptr);
  EXPECT_FLOAT_EQ(rose->s1, 2.0f);
  EXPECT_FLOAT_EQ(rose->s2, 1.8f);
  EXPECT_EQ(rose->glints, 2);
  EXPECT_EQ(rose->heal_colour, 0xC8C83296u);

  // A row asked for through the other kind of arguments, or no row at all.
  EXPECT_EQ(SpawnHealOf(heal_variant_t::gold, request), nullptr);
  EXPECT_EQ(SpawnHealOf(heal_variant_t::blue_cross, D3DXVECTOR3(0, 0, 0), 1.0f), nullptr);
  EXPECT_EQ(SpawnHealOf(static_cast<heal_variant_t>(12), D3DXVECTOR3(0, 0, 0), 1.0f), nullptr);
}

}  // namespace heal_spiral_test
