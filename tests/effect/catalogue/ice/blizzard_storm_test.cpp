// The snow storms: the factory's storm and its bounds, the streaks' and
// flakes' draws and side factors in both forms, the pair and quad rows; the
// ice storm's pieces and draws, and the spiral it moves its smoke on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/catalogue/ice/ice_effects.h"
#include "effect/render/billboard.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "ice_fixture.h"

namespace blizzard_storm_test {

using efEffect::CBlizzard;

// Checks the snow storm and ice storm effects by creating them, stepping the frame clock and
// inspecting what they left in the trace and the effect table. Where an effect draws random
// numbers, a replay copied from the engine state just before the step repeats the same draws, so
// the expected values come from the same formulas. That works only while the test reads the draws
// in the order the effect makes them. The spiral tween is called directly, without the fixture.
class Blizzard : public ice_test::ice_fixture_t {};

TEST_F(Blizzard, TheFactoryStormPlaysFirstAndEndsWithItsBoundsQuad) {
  EffectRequest request;
  request.effect_id = 100;
  request.position[2] = 5;
  request.size = 3;
  request.parameter2 = effect_word_t::of_float(0.5f);
  ASSERT_TRUE(EffectIdLive(100));
  auto* storm = dynamic_cast<CBlizzard*>(CreateEffect(request));
  ASSERT_NE(storm, nullptr);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef077b", "ef117c", "ef121"}));
  EXPECT_FALSE(storm->registered());
  EXPECT_EQ(storm->pass_id, 5);
  // The storm stands one unit lower in z than the request: 5 becomes 4.
  EXPECT_EQ(storm->position.z, 4.0f);
  ASSERT_TRUE(storm->bounds_quad);
  EXPECT_EQ(storm->bounds_quad->size_channel.ease, EaseRoot16);
  EXPECT_EQ(storm->bounds_quad->size_channel.a[0], 3.0f);
  const auto rings = showing("circle_11");
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].params.colour, 0x786464C8u);
  EXPECT_DOUBLE_EQ(rings[0].lifetime, 0.5);

  // The factory hands the storm back unregistered, so the test registers it before stepping, as
  // its holder would.
  storm->Register(kRegisterPassOrder);
  trace.clear();
  frames.step(0.0);
  frames.step(0.05);
  // Five ticks: four streaks and a flake each.
  EXPECT_EQ(showing("spark_ball").size(), 20u);
  EXPECT_EQ(showing("ball_02").size(), 5u);
  std::vector<EffectBounds> bounds;
  storm->AddBounds(bounds);
  EXPECT_EQ(bounds.size(), 1u);
  // The storm has already run 0.05 s of its 0.5 s life, so three steps reach 0.425 s and the
  // fourth, at 0.55 s, ends it.
  EXPECT_EQ(frames_until_gone(storm, 0.125), 4);
}

// Runs one 0.01 s tick of each form: the unregistered storm, whose side factors stay at 1, and the
// self-registered one, which has no bounds quad and widens its snow by height.
TEST_F(Blizzard, StreaksSpreadWiderNearTheMiddleOnlyWithoutABoundsQuad) {
  for (const bool registered : {false, true}) {
    ClearEffects();
    const float spread = 10;
    auto* storm = new CBlizzard(D3DXVECTOR3(0, 0, 0), registered, true, 1.0, 0.0, 2.0f, spread);
    if (!registered) storm->Register(kRegisterPassOrder);
    EXPECT_EQ(storm->pass_id, registered ? 16 : 5);
    frames.step(0.0);
    trace.clear();
    // Copied after the zero step and right before the tick, so the first replayed number is the
    // first one the tick draws.
    auto rp = replay_from_here();
    effect_test::draw_counter_t draws;
    frames.step(0.01);
    // Four streaks of seven draws and a flake of four.
    EXPECT_EQ(draws.draws(), 4 * 7 + 4);
    const auto streaks = showing("spark_ball");
    ASSERT_EQ(streaks.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      // The seven draws of a streak are read in this order: lifetime, length, width, alpha,
      // height, side and pivot. Swapping two lines would shift values without changing the count.
      const double t = 0.3 + 0.1 * rp.r();
      const float a = (0.2f + 0.2f * rp.r()) * spread;
      const float b = (0.002f + 0.018f * rp.r()) * a;
      const uint32_t alpha = 160 + rp.w() % 80;
      const float u = 2 * rp.r() - 1;
      // For the registered storm the factor is 2 at mid height and 1 at the top and bottom. A draw
      // of 0.25 gives u = -0.5 and m = 1.5, which stretches both the side offset and the streak's
      // length.
      const float m = registered ? 2 - std::fabs(u) : 1.0f;
      const float side = rp.r() * spread * m;
      const float pivot = 2.7f + 0.5f * rp.r();
      // Streaks alternate sides: even ones go to minus x and sit 0.3 of the spread lower, odd ones
      // to plus x and as much higher, turned half a turn from the even ones. With a spread of 10
      // the shift is 3.
      const bool odd = k % 2 == 1;
      EXPECT_NEAR(streaks[k].lifetime, t, 1e-6);
      EXPECT_FLOAT_EQ(streaks[k].params.position[0], odd ? side : -side) << k;
      EXPECT_FLOAT_EQ(streaks[k].params.position[1], spread * u + (odd ? 0.3f : -0.3f) * spread) << k;
      EXPECT_FLOAT_EQ(streaks[k].params.rotation, odd ? -1.9198622f : 3.1415927f - 1.9198622f);
      EXPECT_FLOAT_EQ(streaks[k].size.a[1], m * a) << k;
      // The width comes from the unstretched length, so m makes a streak longer but not thicker.
      EXPECT_FLOAT_EQ(streaks[k].size.a[0], b) << k;
      EXPECT_FLOAT_EQ(streaks[k].pivot.a[1], pivot);
      EXPECT_EQ(streaks[k].params.colour, alpha << 24 | 0xFFFFFFu);
    }
    const auto flakes = showing("ball_02");
    ASSERT_EQ(flakes.size(), 1u);
    // The flake is drawn after the four streaks, so its numbers follow their 28 in the replay.
    const double t = 0.6 + 0.2 * rp.r();
    const float s = (0.05f + 0.05f * rp.r()) * spread;
    // One draw whose value is not checked here; it must still be consumed, or u would be read from
    // the wrong number.
    rp.w();
    const float u = 2 * rp.r() - 1;
    // The side factor peaks at 1.5 for u = 0.4, where the cosine's angle is zero, and falls to
    // about 0.71 at u = -1. The height is stretched by a constant 1.2 instead.
    const float k = registered ? 1 + 0.5f * std::cos((0.5f * u - 0.2f) * 3.1415927f) : 1.0f;
    const float m = registered ? 1.2f : 1.0f;
    EXPECT_NEAR(flakes[0].lifetime, t, 1e-6);
    EXPECT_FLOAT_EQ(flakes[0].params.size[1], s);
    EXPECT_FLOAT_EQ(flakes[0].params.position[0], spread * k);
    EXPECT_FLOAT_EQ(flakes[0].params.position[1], spread * u * m + 0.3f * spread);
    EXPECT_EQ(flakes[0].position.ease, EaseSineBump);
  }
}

TEST_F(Blizzard, ARegisteredStormEndsAfterItsLifetime) {
  auto* storm = new CBlizzard(D3DXVECTOR3(0, 0, 0), true, true, 0.3, 0.0, 1.0f, 1.0f);
  EXPECT_FALSE(storm->bounds_quad);
  EXPECT_TRUE(showing("circle_11").empty());
  EXPECT_EQ(frames_until_gone(storm, 0.1), 3);
}

// Ids 679 and 680 make the same storms as 663 and 664 but without rings or sounds.
TEST_F(Blizzard, PairAndQuadRowsMakeTheirStormsRingsAndSounds) {
  struct row_t {
    int32_t id;
    size_t storms;
    size_t rings;
    std::vector<std::string> sounds;
  };
  const row_t rows[] = {
      {663, 2, 2, {"ef077b", "ef117c", "ef121"}},
      {679, 2, 0, {}},
      {664, 4, 4, {"ef077b", "ef117c", "ef121", "ef075"}},
      {680, 4, 0, {}},
  };
  for (const row_t& row : rows) {
    ClearEffects();
    trace.clear();
    sounds.clear();
    EffectRequest request;
    request.size = 2;
    const auto storms = create<CBlizzard>(request, row.id);
    ASSERT_EQ(storms.size(), row.storms) << row.id;
    EXPECT_EQ(showing("circle_11").size(), row.rings) << row.id;
    EXPECT_EQ(sounds.names(), row.sounds) << row.id;
    for (const CBlizzard* storm : storms) {
      EXPECT_EQ(storm->pass_id, 16);
      EXPECT_DOUBLE_EQ(storm->lifetime, 3.0);
    }
    EXPECT_FLOAT_EQ(storms[0]->ring_size, 16.0f);
    EXPECT_FLOAT_EQ(storms[0]->spread, 24.0f);
    // With four storms the small and large ones alternate, so the second small one is at index 2;
    // with two it directly follows the first.
    const CBlizzard* second_small = storms[row.storms == 2 ? 1 : 2];
    EXPECT_FLOAT_EQ(second_small->spread, 1.3f * 24.0f);
    if (row.storms == 4) {
      // At size 2 the large storm has a ring of 22 and a spread of 33 against 16 and 24 for the
      // small one. The second of each kind spreads 1.3 times as wide, so the last reaches 42.9.
      EXPECT_FLOAT_EQ(storms[1]->ring_size, 22.0f);
      EXPECT_FLOAT_EQ(storms[3]->spread, 1.3f * 33.0f);
    }
  }
}

class IceStorm : public ice_test::ice_fixture_t {};

TEST_F(IceStorm, RingsSmokeAndSparklesWithTheirDraws) {
  effect_test::draw_counter_t draws;
  EffectRequest request;
  request.size = 2;
  request.position[1] = 1;
  create<CEffectModel>(request, 660);
  // Three draws a puff, four a sparkle; the rings draw nothing.
  EXPECT_EQ(draws.draws(), 300 * 3 + 25 * 4);
  const auto rings = models();
  ASSERT_EQ(rings.size(), 10u);
  for (size_t i = 0; i < rings.size(); ++i) {
    // A negative elapsed time is a start delay: the rings follow one another by 0.1 s, the tenth
    // starting after 0.9 s.
    EXPECT_DOUBLE_EQ(rings[i]->elapsed, -0.1 * i);
    EXPECT_DOUBLE_EQ(rings[i]->lifetime, 0.7);
    EXPECT_EQ(rings[i]->base.scale[0], 8.0f);
  }
  const auto puffs = showing("smoke");
  ASSERT_EQ(puffs.size(), 300u);
  EXPECT_EQ(puffs[0].pass, 2);
  EXPECT_EQ(puffs[0].position.func, TweenSpiral);
  // The spiral's first two parameters are its start angle and radius; puff 50 begins a sixth of a
  // turn round, at radius 12. Puff 49 waits 49 × 0.02 s.
  EXPECT_FLOAT_EQ(puffs[50].position.a[0], 3.1415927f / 3);
  EXPECT_FLOAT_EQ(puffs[50].position.a[1], 12.0f);
  EXPECT_NEAR(puffs[49].start_delay, 0.98, 1e-9);
  EXPECT_FLOAT_EQ(puffs[0].colour.a[3], 0.4705883f);
  const auto sparkles = showing("cross_01");
  ASSERT_EQ(sparkles.size(), 25u);
  EXPECT_NEAR(sparkles[24].start_delay, 0.4 + 0.96, 1e-9);
  // The first sparkle sits on the ground, the cone climbs and narrows.
  EXPECT_FLOAT_EQ(sparkles[0].params.position[1], 1.0f);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef048", "ef075", "ef098", "ef112", "ef077"}));
}

TEST(IceSpiral, WindsInFromTheRadiusAndClimbsToTheTop) {
  // The parameters are start angle, start radius and climb. Over the lifetime the radius shrinks
  // from 4 to 0 while y rises from 2 to 2 + 6 = 8, so the end lies straight above the base.
  const float base[3] = {1, 2, 3}, a[3] = {0.5f, 4, 6};
  float out[3];
  struct row_t {
    double elapsed;
    float x, y, z;
  };
  const row_t rows[] = {
      {0.0, 1 + 4 * std::sin(0.5f), 2, 3 + 4 * std::cos(0.5f)},
      {2.0, 1, 8, 3},
  };
  for (const row_t& row : rows) {
    EXPECT_TRUE(TweenSpiral(out, base, row.elapsed, 2.0, EaseLinear, a, nullptr));
    EXPECT_NEAR(out[0], row.x, 1e-5);
    EXPECT_NEAR(out[1], row.y, 1e-5);
    EXPECT_NEAR(out[2], row.z, 1e-5);
  }
  // No lifetime: the end.
  EXPECT_TRUE(TweenSpiral(out, base, 0.0, 0.0, EaseLinear, a, nullptr));
  EXPECT_NEAR(out[1], 8.0f, 1e-5);
}

}  // namespace blizzard_storm_test
