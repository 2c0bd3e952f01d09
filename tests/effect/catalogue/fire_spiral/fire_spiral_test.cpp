// The fire spiral at its two speeds, the rings after it, the white-tiger
// rain's strike points, the wind bursts' swirls, flashes and floor form.
#include "effect/catalogue/fire_spiral/fire_spiral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "../world_end/spell_fixture.h"
#include "effect/catalogue/explosion/explosion.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/wind_shots/wind_shots.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/smoke/concentrate.h"
#include "effect/tween/stage_tweens.h"
#include "effect/tween/tweens.h"

namespace fire_spiral_test {

using efEffect::CFire;

// Checks the spawn functions of the fire spiral and its relatives by what they leave behind:
// effect objects read from the effect table through in_table, and drawn items recorded in trace. A
// delay shows up in two forms, as a negative elapsed on a table object and as start_delay on a
// traced item. Several tests index the results by creation order, so reordering the spawns inside
// a function fails them even when the same effects are made. The counts are exact, so a loop over
// cases first empties whatever it is going to count.
class FireSpiral : public spell_test::spell_fixture_t {};

// The end of the spiral is 2.0 s divided by the speed, so speed 2 gives 1.0 s, while zero,
// negative and NaN speeds fall back to the 2.0 s of speed 1. Only the delays scale: the lifetimes
// are compared with the same constants in every case.
TEST_F(FireSpiral, DoubleSpeedEndsThePairsAtOneSecondAndKeepsTheLifetimes) {
  const D3DXVECTOR3 p(5, 0, 5);
  const struct {
    double speed;
    double end;  // the last pair and the big fire
  } cases[] = {
      {1.0, 2.0}, {2.0, 1.0}, {0.0, 2.0}, {-3.0, 2.0}, {std::numeric_limits<double>::quiet_NaN(), 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    ClearEffects();
    trace.clear();
    SpawnFireSpiral(p, 1.0f, c.speed);
    const auto fires = in_table<CFire>();
    // Fifty pairs give 100 small fires, and the two big ones at the end make 102.
    ASSERT_EQ(fires.size(), 102u);
    double last_pair = 0;
    size_t big = 0;
    for (const CFire* fire : fires) {
      // The flame limit alone separates the big fires from the pairs here, so changing it in the
      // effect breaks the sorting, not just one check.
      if (fire->flame_limit == 36) {
        ++big;
        EXPECT_EQ(fire->position, p);
        EXPECT_DOUBLE_EQ(-fire->elapsed, c.end);
        EXPECT_EQ(fire->flame_lifetime, 1.6);
      } else {
        last_pair = std::max(last_pair, -fire->elapsed);
        EXPECT_EQ(fire->flame_lifetime, 0.7);
        EXPECT_LE(std::hypot(fire->position.x - p.x, fire->position.z - p.z), 23.0f + 1e-3f);
      }
    }
    EXPECT_EQ(big, 2u);
    // The last pair starts at 49 / 50 of the end: 1.96 s at speed 1 and 0.98 s at speed 2.
    EXPECT_NEAR(last_pair, 0.98 * c.end, 1e-9);  // i = 49
    const auto swirls = items_of("wind_00");
    ASSERT_EQ(swirls.size(), 20u);
    for (const auto& swirl : swirls) {
      EXPECT_EQ(swirl.lifetime, 0.7);
      EXPECT_GE(swirl.start_delay, c.end);
      EXPECT_LT(swirl.start_delay, c.end * 1.1);
    }
    const auto rings = in_table<CEffectModel>();
    ASSERT_EQ(rings.size(), 3u);
    for (const CEffectModel* ring : rings) EXPECT_EQ(ring->lifetime, 0.5);
    // The first ring waits a tenth longer than the spiral lasts: 2.2 s at speed 1, 1.1 s at speed
    // 2.
    EXPECT_NEAR(-rings[0]->elapsed, 1.1 * c.end, 1e-9);
    EXPECT_EQ(in_table<efEffect::CConcentrate>().size(), 2u);
  }
}

TEST_F(FireSpiral, TheRingsFollowTheDoubleSpeedSpiral) {
  SpawnFireSpiralRings(D3DXVECTOR3(0, 0, 0), 1.0f);
  std::vector<CFire*> rings;
  for (CFire* fire : in_table<CFire>())
    if (fire->flame_limit == 24) rings.push_back(fire);
  ASSERT_EQ(rings.size(), 24u);
  for (size_t n = 0; n < rings.size(); ++n) {
    // Eight fires form a ring, in creation order: n = 15 gives 15 / 8 + 1 = 2, hence a radius of
    // 12 and a delay of 1.2 + 0.3 = 1.5 s.
    const int r = static_cast<int>(n / 8) + 1;
    EXPECT_NEAR(std::hypot(rings[n]->position.x, rings[n]->position.z), 6.0f * r, 1e-4f);
    EXPECT_DOUBLE_EQ(-rings[n]->elapsed, 1.2 + 0.15 * r);
  }
  // Ring 2 is turned by π / 8; rings 1 and 3 start on the x axis.
  EXPECT_NEAR(rings[0]->position.z, 0.0f, 1e-4f);
  EXPECT_NEAR(std::atan2(rings[8]->position.z, rings[8]->position.x), 3.1415927f / 8, 1e-4f);
  EXPECT_NEAR(rings[16]->position.z, 0.0f, 1e-4f);
}

TEST_F(FireSpiral, TheWhiteTigerPointsLieWithinTwentyUnitsWhateverTheSize) {
  const D3DXVECTOR3 p(-7, 2, 9);
  // Size 0 takes the tigers and blasts down to nothing, yet their number, the radius limit and the
  // starting offset must stay as they are for size 3.
  for (const float size : {3.0f, 0.0f}) {
    SCOPED_TRACE(size);
    ClearEffects();
    trace.clear();
    SpawnByakoRain(p, size);
    const auto tigers = in_table<efEffect::CByako>();
    ASSERT_EQ(tigers.size(), 60u);
    for (const auto* tiger : tigers) {
      EXPECT_LE(std::hypot(tiger->target.x - p.x, tiger->target.z - p.z), kByakoRainRadius);
      EXPECT_EQ(tiger->target.y, p.y);
      EXPECT_EQ(tiger->start, tiger->target + D3DXVECTOR3(5, 20, 0));
      EXPECT_EQ(tiger->size, 2.0f * size);
    }
    // The last tiger of the 30th strike waits 29 × 0.075 + 1.0 = 3.175 s.
    EXPECT_DOUBLE_EQ(-tigers.back()->elapsed, 0.075 * 29 + 1.0);
    const auto blasts = in_table<efEffect::CExplosion>();
    ASSERT_EQ(blasts.size(), 30u);
    for (size_t i = 0; i < blasts.size(); ++i) {
      EXPECT_EQ(blasts[i]->size, 8.0f * size);
      EXPECT_EQ(blasts[i]->sound, i % 3 == 0 ? 1 : 0);
      // Two tigers share each strike with one blast, so blast 4 must lie where tiger 8 is aimed.
      EXPECT_EQ(blasts[i]->position, tigers[2 * i]->target);
    }
    const auto flashes = items_of("ball_05");
    ASSERT_EQ(flashes.size(), 30u);
    EXPECT_EQ(flashes[0].size.func, TweenVec2Fraction);
    EXPECT_EQ(flashes[0].size.a[0], 7.0f * size);
    EXPECT_FLOAT_EQ(flashes[0].size.b[0], 0.5f);
  }
}

TEST_F(FireSpiral, AWindBurstMakesItsSwirlsAndAFlashOnlyForAPositiveFactor) {
  const struct {
    int32_t count;
    float flash;
    // Each step makes two swirls, plus a flash when the factor is above zero: 3 × 3 = 9, 3 × 2 =
    // 6, 5 × 2 = 10. A count of zero or less makes nothing.
    size_t items;
  } cases[] = {{3, 3.2f, 9}, {3, 0.0f, 6}, {5, -1.0f, 10}, {0, 3.2f, 0}, {-4, 3.2f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.flash);
    trace.clear();
    SpawnWindBurst(D3DXVECTOR3(0, 0, 0), 0xC8C85032u, 2.0f, c.count, c.flash);
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), c.items);
    for (size_t n = 0; n < items.size(); ++n)
      EXPECT_EQ(items[n].params.colour == 0x50FFFFFFu, c.flash > 0 && n % 3 == 2) << n;
  }
  trace.clear();
  SpawnWindBurst(D3DXVECTOR3(0, 0, 0), 0xC8C85032u, 2.0f, 2, 3.2f);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 6u);
  // Steps are laid out as swirl, swirl, flash, so index 3 opens the second step and its delay is
  // the gap between steps.
  const auto& swirl = items[3];
  EXPECT_EQ(swirl.class_name, "CBillboard");
  EXPECT_DOUBLE_EQ(swirl.start_delay, 0.05);
  EXPECT_EQ(swirl.size.func, TweenVec2TwoStage);
  EXPECT_FLOAT_EQ(swirl.size.b[0], 0.2f);
  EXPECT_FLOAT_EQ(swirl.size.b[1], 4.0f);  // the second stage holds the doubled size
  EXPECT_EQ(swirl.rotation.func, TweenFloatStage);
  // 0xC8 is 200, and 0.4 × 200 = 80 = 0x50; the colour bits are unchanged.
  EXPECT_EQ(items[4].params.colour, 0x50C85032u);  // 0.4 of the alpha
  EXPECT_DOUBLE_EQ(items[4].start_delay, 0.17);
  EXPECT_FLOAT_EQ(items[5].size.a[0], 2.0f * 2.0f * 3.2f);
  EXPECT_FLOAT_EQ(items[5].params.rotation, -4.0840707f);
}

// Nine items mean three steps of three, as in the standing burst, but drawn as CPrimitive instead
// of CBillboard. The caller passes neither colour nor count.
TEST_F(FireSpiral, TheFloorBurstLiesFlatInItsOwnColours) {
  SpawnFloorWindBurst(D3DXVECTOR3(0, 0, 0), 1.0f, 3.2f);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 9u);
  const uint32_t colours[] = {0xC8C85032u, 0x50C85032u, 0x50FFFFFFu};
  for (size_t n = 0; n < items.size(); ++n) {
    EXPECT_EQ(items[n].class_name, "CPrimitive");
    EXPECT_EQ(items[n].params.colour, colours[n % 3]);
  }
}

}  // namespace fire_spiral_test
