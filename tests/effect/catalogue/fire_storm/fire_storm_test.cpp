// The fire storm: its spiral column, smoke and tongues over time, and the
// rising puff and flame tongue the sword skills share.
#include "effect/catalogue/fire_storm/fire_storm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "storm_fixture.h"

namespace fire_storm_test {

using efEffect::CFireStorm;

// Drives CFireStorm through simulated frames and compares its counters with the pictures recorded
// in trace, then checks the factory ids and the two shared spawn helpers. The storm's life is its
// column time, 0.004 s per spiral step, plus 0.4 s, and the frame sums in the tests are chosen to
// fall just before and just after these limits. The helper tests recompute expected values from a
// replay of the random draws, so they depend on the exact order in which the helpers draw.
class FireStorm : public storm_test::storm_fixture_t {};

TEST_F(FireStorm, AtScaleOnePointSixItSpiralsFiftySevenStepsAndEndsAtZeroPointSixTwoEight) {
  effect_test::sound_recorder_t sounds;
  auto* storm = new CFireStorm(D3DXVECTOR3(0, 0, 0), 1.6f);
  // 36 × 1.6 = 57.6 is cut to 57 whole steps, which take 57 × 0.004 = 0.228 s; adding 0.4 s gives
  // the 0.628 s in the test's name.
  EXPECT_EQ(storm->spiral_count, 57u);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef077", "ef933", "ef803", "ef063", "ef064", "ef072"}));
  frames.step(0.0);
  // Five steps per 0.02 s: 55 after 0.22 s, all 57 (the column's 0.228 s)
  // by the next tick and no more after.
  for (int i = 0; i < 11; ++i) frames.step(0.02);
  EXPECT_EQ(storm->spirals_made, 55u);
  frames.step(0.02);
  EXPECT_EQ(storm->spirals_made, 57u);
  EXPECT_EQ(traced("wind_00"), 3u * 57u);
  // Alive at 0.62 s, gone by 0.64 s.
  for (int i = 0; i < 19; ++i) frames.step(0.02);
  // Twelve steps plus nineteen of 0.02 s make 0.62 s, just short of 0.628 s, so the next one must
  // end the storm.
  ASSERT_TRUE(live(storm));
  EXPECT_EQ(storm->spirals_made, 57u);
  EXPECT_EQ(storm->tongues_made, 6u);
  frames.step(0.02);
  EXPECT_FALSE(live(storm));
  EXPECT_EQ(traced("wind_00"), 3u * 57u);
  EXPECT_EQ(traced("ball_05"), 6u);
  // Three puffs per 0.02 s for its whole life.
  EXPECT_EQ(traced("smoke_00") % 3u, 0u);
  // Thirty-two timed steps of 0.02 s with three puffs each give at least 96; the bound is left
  // open upwards.
  EXPECT_GE(traced("smoke_00"), 3u * 32u);
}

TEST_F(FireStorm, ALongStepMakesEveryStepAndTongueAtOnceButNoMore) {
  auto* storm = new CFireStorm(D3DXVECTOR3(0, 0, 0), 1.6f);
  frames.step(0.0);
  // 0.35 s is past the column's 0.228 s but inside the storm's life, so all spirals are due while
  // tongues are still to come.
  frames.step(0.35);
  ASSERT_TRUE(live(storm));
  EXPECT_EQ(storm->spirals_made, 57u);
  EXPECT_EQ(storm->tongues_made, 3u);
  // This step overshoots the end by far. The remaining tongues are still made, but only those due
  // within the storm's life: 6 in all, the same as with short steps.
  frames.step(5.0);
  EXPECT_FALSE(live(storm));
  EXPECT_EQ(traced("wind_00"), 3u * 57u);
  EXPECT_EQ(traced("ball_05"), 6u);
}

TEST_F(FireStorm, BelowAThirtySixthThereAreNoSpiralsOnlySmokeAndTonguesUntilZeroPointFour) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 36 / 37 is below one whole step, so it gives a count of 0 just as zero, negative and NaN
  // scales do.
  for (float x : {1.0f / 37.0f, 0.0f, -2.0f, nan}) {
    SCOPED_TRACE(x);
    trace.clear();
    auto* storm = new CFireStorm(D3DXVECTOR3(0, 0, 0), x);
    EXPECT_EQ(storm->spiral_count, 0u);
    frames.step(0.0);
    for (int i = 0; i < 19; ++i) frames.step(0.02);
    EXPECT_TRUE(live(storm));
    // Nineteen steps reach 0.38 s. Two more are taken before the check because repeated additions
    // of 0.02 may land on either side of 0.4.
    frames.step(0.02);
    frames.step(0.02);
    EXPECT_FALSE(live(storm));
    EXPECT_EQ(traced("wind_00"), 0u);
    EXPECT_GT(traced("smoke_00"), 0u);
    EXPECT_EQ(traced("ball_05"), 4u);
  }
}

TEST_F(FireStorm, TheFactoryScalesBySizeOverSevenAndReturnsItOnlyForTwoHundredTen) {
  const struct {
    int32_t id;
    bool returned;
  } cases[] = {{210, true}, {244, false}, {375, false}, {567, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(EffectIdLive(c.id));
    ClearEffects();
    EffectRequest request;
    request.effect_id = c.id;
    request.size = 14.0f;
    request.position[0] = 3.0f;
    // A null result is not a failure for the last three ids: the storm must still be found in the
    // table, at scale 14 / 7 = 2.
    CEffect* made = CreateEffect(request);
    EXPECT_EQ(made != nullptr, c.returned);
    const auto storms = in_table<CFireStorm>();
    ASSERT_EQ(storms.size(), 1u);
    EXPECT_EQ(storms[0]->scale, 2.0f);
    EXPECT_EQ(storms[0]->position.x, 3.0f);
    if (made) {
      EXPECT_EQ(made, storms[0]);
    }
    EXPECT_TRUE(storms[0]->registered());
    DropEffectResult(made);
  }
}

TEST_F(FireStorm, ARisingPuffSwellsUpwardsFromItsDrawnSize) {
  // The replay has to be taken before the spawn, so that it yields the same draws the spawn is
  // about to use.
  auto replay = this->replay();
  const D3DXVECTOR3 p(1, 2, 3);
  ASSERT_NE(SpawnRisingSmokePuff(p, 0x64C85032u, 2.0f, 5.0f, 4.0f, 0.4), nullptr);
  const float s = (0.2f * replay.r() + 0.4f) * 2.0f;
  ASSERT_EQ(trace.items().size(), 1u);
  const auto& puff = trace.items()[0];
  EXPECT_EQ(picture(puff), "smoke_00");
  EXPECT_EQ(puff.pass, 5);
  EXPECT_EQ(puff.params.size[0], s);
  EXPECT_EQ(puff.params.size[1], s);
  EXPECT_EQ(puff.position.func, TweenVec3);
  // The puff starts at height 2 and rises by 5.
  EXPECT_EQ(puff.position.a[1], 7.0f);
  EXPECT_FLOAT_EQ(puff.size.a[0], 2.4f * s);
  EXPECT_FLOAT_EQ(puff.size.a[1], 2.4f * s * 4.0f);
  EXPECT_EQ(puff.opacity.a[0], 0.2f);
  EXPECT_EQ(puff.opacity.b[0], 0.6f);
}

TEST_F(FireStorm, AFlameTongueStandsOnItsFootAndThrowsEightSparks) {
  auto replay = this->replay();
  SpawnFlameTongue(D3DXVECTOR3(0, 0, 0), 2.0f, 9.0f, 1.0);
  ASSERT_EQ(trace.items().size(), 9u);
  const auto& tongue = trace.items()[0];
  EXPECT_EQ(picture(tongue), "ball_05");
  EXPECT_EQ(tongue.params.pivot[1], 1.0f);
  EXPECT_EQ(tongue.params.size[0], 4.0f);
  EXPECT_EQ(tongue.size.ease, EaseRoot4);
  EXPECT_EQ(tongue.size.a[0], 0.0f);
  EXPECT_EQ(tongue.size.a[1], 9.0f);
  // The sparks' reach scales with the tongue's height, here 9 / 18 = 0.5.
  const float h = 9.0f / 18.0f;
  for (size_t i = 1; i < 9; ++i) {
    SCOPED_TRACE(i);
    const auto& spark = trace.items()[i];
    // The statements from here to the upward speed follow the helper's draw order. Each draws only
    // once, so the sequence does not hang on the order in which C++ evaluates operands; merging or
    // moving them would shift every later value.
    const float a = (0.4f * replay.r() + 0.1f) * 2.0f;
    // The remainder is 0 to 114, so alpha stays within 140 to 254 and fits the top byte when
    // shifted.
    const uint32_t alpha = 140u + replay.w() % 115u;
    const double lifetime = 0.8 + 0.4 * replay.t();
    EXPECT_EQ(picture(spark), "ball_02");
    EXPECT_EQ(spark.params.size[0], a);
    EXPECT_EQ(spark.params.colour, alpha << 24 | 0xC86432u);
    EXPECT_EQ(spark.lifetime, lifetime);
    const float v = 5.0f - 4.0f * replay.r();
    const float pitch = 6.2831855f * replay.r();
    const float yaw = 6.2831855f * replay.r();
    const float m = (replay.r() + 1.0f) * h;
    const float up = v * std::sin(pitch) + (20.0f * replay.r() + 20.0f) * h;
    EXPECT_EQ(spark.position.func, TweenBallistic);
    EXPECT_FLOAT_EQ(spark.position.a[0], v * std::cos(yaw) * std::cos(pitch) * m);
    EXPECT_FLOAT_EQ(spark.position.a[1], up);
    EXPECT_EQ(spark.position.b[1], -30.0f);
  }
}

}  // namespace fire_storm_test
