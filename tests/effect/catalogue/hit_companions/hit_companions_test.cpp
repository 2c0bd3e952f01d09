// The companion bursts: the smoke spiral's arms, delays and turning sense,
// the ice shards' draws, the lightning run's bolts and clamped base delay.
#include "effect/catalogue/hit_companions/hit_companions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "../slash_hits/slash_fixture.h"
#include "effect/tween/easing.h"

namespace hit_companions_test {

constexpr float kPi = 3.1415927f;

class HitCompanions : public slash_test::slash_fixture_t {
 protected:
  // The spiral's puff positions relative to p.
  std::vector<D3DXVECTOR3> spiral(const D3DXVECTOR3& p, float angle, float r) {
    // A test calls this several times in a row; without the clear the result would also hold the
    // puffs of the earlier calls, and the indexes would no longer stand for step and arm.
    trace.clear();
    SpawnSmokeSpiral(p, 0xC8DC4669, 1.0f, angle, r, 0.0);
    std::vector<D3DXVECTOR3> out;
    for (const auto& puff : showing("smoke_00"))
      out.push_back(D3DXVECTOR3(puff.params.position[0], puff.params.position[1], puff.params.position[2]) -
                    p);
    return out;
  }
};

TEST_F(HitCompanions, TheSpiralAtRadiusZeroStacksEveryPuffOnTheHitOverItsDelays) {
  const D3DXVECTOR3 p(1, 2, 3);
  // With a radius of 0 the step and the arm cannot move a puff, so the positions must equal p
  // exactly while the delays still tell the steps apart.
  SpawnSmokeSpiral(p, 0xC8DC4669, 2.0f, 0.0f, 0.0f, 0.1);
  const auto puffs = showing("smoke_00");
  // Forty steps of four arms. Puff n belongs to step n / 4 and arm n % 4, an order the spiral
  // tests rely on.
  ASSERT_EQ(puffs.size(), 160u);
  for (size_t n = 0; n < puffs.size(); ++n) {
    const auto& puff = puffs[n];
    EXPECT_EQ(puff.params.position[0], 1.0f);
    EXPECT_EQ(puff.params.position[1], 2.0f);
    EXPECT_EQ(puff.params.position[2], 3.0f);
    EXPECT_EQ(puff.pass, 5);
    EXPECT_DOUBLE_EQ(puff.lifetime, 0.3);
    // Four arms per step of the spiral, 1/80 s apart.
    EXPECT_NEAR(puff.start_delay, 0.1 + 0.5 * static_cast<double>(n / 4) / 40.0, 1e-6) << n;
  }
  // Puff 159 belongs to step 39 and so waits 0.5 * 39 / 40 = 0.4875 s beyond the base delay.
  EXPECT_NEAR(puffs.back().start_delay, 0.1 + 0.4875, 1e-6);
}

TEST_F(HitCompanions, TheSpiralTurnsWithTheStrokesSideOfTheHorizonOnly) {
  const D3DXVECTOR3 p(0, 1, 0);
  const float r = 4.0f;
  const auto up = spiral(p, 0.0f, r);
  const auto up_too = spiral(p, 1.0f, r);  // still above the horizon
  const auto down = spiral(p, kPi, r);
  // The sizes are checked before the loop because it indexes all three lists by the length of the
  // first.
  ASSERT_EQ(up.size(), 160u);
  ASSERT_EQ(down.size(), 160u);
  ASSERT_EQ(up_too.size(), 160u);
  // The camera looks along −x: the spiral lies in the y/z plane.
  for (size_t n = 0; n < up.size(); ++n) {
    EXPECT_NEAR(up[n].x, 0.0f, 1e-5) << n;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(up_too[n][k], up[n][k], 1e-5) << n;
    // Turning the other way mirrors the spiral across the camera's up
    // axis: arm i of one is arm −i of the other.
    const size_t mirrored = n - n % 4 + (4 - n % 4) % 4;
    // For n = 5, step 1 and arm 1, the mirrored index is 7, which is arm 3 of the same step. Arms
    // 0 and 2 map to themselves, and the outer remainder is what keeps arm 0 from landing on the
    // next step.
    EXPECT_NEAR(down[mirrored].y, up[n].y, 1e-5) << n;
    EXPECT_NEAR(down[mirrored].z, -up[n].z, 1e-5) << n;
  }
  // A stroke above the horizon winds the first arm towards −z (the camera's
  // left): its second puff sits at radius r / 40, turned by π / 40.
  EXPECT_NEAR(up[4].y, r / 40 * std::cos(kPi / 40), 1e-5);
  // With r = 4 the second puff lies 0.1 from the centre, turned by 4.5 degrees, so z is about
  // -0.0078.
  EXPECT_NEAR(up[4].z, -r / 40 * std::sin(kPi / 40), 1e-5);
  // The last step reaches 0.975 r, the four arms a quarter turn apart.
  EXPECT_NEAR(D3DXVec3Length(&up[159]), 0.975f * r, 1e-4);
}

TEST_F(HitCompanions, IceShardsFlyOutInTheWorldsXYPlaneWithTheirDrawsInOrder) {
  const D3DXVECTOR3 p(1, 2, 3);
  SpawnIceShards(p, 2.0f, 0.25);
  const auto shards = showing("ice_01");
  ASSERT_EQ(shards.size(), 12u);
  // The shards are the first thing here to draw, so the replay can start after the spawn and still
  // line up with them.
  auto rp = replay();
  for (const auto& s : shards) {
    // Each shard takes six draws in this order: size, lifetime, rotation, reach, flight angle and
    // delay. The statements must keep that order, since each one advances the replay.
    const float half = (0.15f + 0.15f * rp.r()) * 2.0f;
    const double lifetime = 0.4 + 0.1 * rp.r();
    const float rotation = 6.2831855f * rp.r();
    const float reach = 2.0f * (1.4f + 0.7f * rp.r());
    const float phi = 6.2831855f * rp.r();
    const double delay = 0.25 + 0.2 * rp.r();
    EXPECT_FLOAT_EQ(s.params.size[0], half);
    EXPECT_FLOAT_EQ(s.params.size[1], half);
    EXPECT_DOUBLE_EQ(s.lifetime, lifetime);
    EXPECT_FLOAT_EQ(s.params.rotation, rotation);
    EXPECT_EQ(s.params.colour, 0xC86464C8u);
    EXPECT_EQ(s.position.ease, EaseSqrt);
    // Sine goes to x and cosine to y, so an angle of 0 flies straight up. z stays that of the hit
    // point, which keeps the shards in one plane.
    EXPECT_FLOAT_EQ(s.position.a[0], p.x + reach * std::sin(phi));
    EXPECT_FLOAT_EQ(s.position.a[1], p.y + reach * std::cos(phi));
    EXPECT_FLOAT_EQ(s.position.a[2], p.z);
    EXPECT_DOUBLE_EQ(s.start_delay, delay);
    EXPECT_FLOAT_EQ(s.opacity.a[0], 0.1f);
    EXPECT_FLOAT_EQ(s.opacity.b[0], 0.7f);
  }
}

TEST_F(HitCompanions, IceShardsOfSizeZeroAreInvisibleButStillDraw) {
  effect_test::draw_counter_t draws;
  SpawnIceShards(D3DXVECTOR3(0, 0, 0), 0.0f, 0.0);
  const auto shards = showing("ice_01");
  ASSERT_EQ(shards.size(), 12u);
  for (const auto& s : shards) EXPECT_EQ(s.params.size[0], 0.0f);
  // Size 0 does not skip any draws, so the values that later effects take from the shared engine
  // do not depend on the size.
  EXPECT_EQ(draws.draws(), 12 * 6);
}

TEST_F(HitCompanions, TheLightningRunsBoltsReachTwiceTheSizeBentByAQuarterToAThird) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float a = 3.0f;
  SpawnLightningRun(p, a, 0.5, 0.1);
  const auto bolts = runs();
  ASSERT_EQ(bolts.size(), 30u);
  // The first bolt's own draws come first.
  auto rp = replay();
  EXPECT_DOUBLE_EQ(bolts[0]->lifetime, 0.15 + 0.1 * rp.r());
  EXPECT_FLOAT_EQ(bolts[0]->jag_amplitude, (0.1f + 0.1f * rp.r()) * a);
  EXPECT_FLOAT_EQ(bolts[0]->half_width, (0.04f + 0.04f * rp.r()) * a);
  // The two declarators are initialised from left to right, so the elevation is drawn before the
  // angle around the vertical.
  const float up = 6.2831855f * rp.r(), around = 6.2831855f * rp.r();
  // The three components form a unit direction times 2 * a, so with a = 3 the end lies 6 away from
  // the start for any pair of angles.
  EXPECT_NEAR(bolts[0]->end.x, p.x + 2 * a * std::cos(up) * std::cos(around), 1e-5);
  EXPECT_NEAR(bolts[0]->end.y, p.y + 2 * a * std::sin(up), 1e-5);
  EXPECT_NEAR(bolts[0]->end.z, p.z + 2 * a * std::cos(up) * std::sin(around), 1e-5);
  for (const CLightningRun* bolt : bolts) {
    EXPECT_EQ(bolt->start, p);
    const D3DXVECTOR3 out = bolt->end - p;
    EXPECT_NEAR(D3DXVec3Length(&out), 2 * a, 1e-4);
    // The bend is how far the middle point lies from the halfway point of a straight bolt: between
    // 0.75 and 1 for a = 3, with a little slack for rounding.
    const D3DXVECTOR3 bend = bolt->middle - (p + bolt->end) / 2.0f;
    EXPECT_GE(D3DXVec3Length(&bend), a / 4 - 1e-4f);
    EXPECT_LE(D3DXVec3Length(&bend), a / 3 + 1e-4f);
    EXPECT_GE(bolt->lifetime, 0.15);
    EXPECT_LT(bolt->lifetime, 0.25);
    EXPECT_EQ(bolt->segment_count, 15);
    EXPECT_FLOAT_EQ(bolt->tail_fraction, 0.5f);
    EXPECT_EQ(bolt->depth_test, 0);
    EXPECT_NE(bolt->texture, nullptr);
    // A negative elapsed time is a wait. The base is 0.5 - 0.1 = 0.4 and each bolt adds a random
    // part below 0.3.
    EXPECT_GE(-bolt->elapsed, 0.4);
    EXPECT_LT(-bolt->elapsed, 0.7);
  }
}

TEST_F(HitCompanions, TheLightningRunsBaseDelayIsClampedAtZero) {
  // The base is d1 - d2, which comes out as -0.05, as no number and as minus infinity. The middle
  // case matters because comparisons with a NaN are false, so a clamp has to be written to end at
  // 0 for it.
  const struct {
    double d1, d2;
  } cases[] = {{0.05, 0.1},
               {std::numeric_limits<double>::quiet_NaN(), 0.1},
               {0.1, std::numeric_limits<double>::infinity()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d1 << " " << c.d2);
    // Drops the bolts of the previous case, which would otherwise be counted with the new thirty.
    ClearEffects();
    SpawnLightningRun(D3DXVECTOR3(0, 0, 0), 1.0f, c.d1, c.d2);
    const auto bolts = runs();
    ASSERT_EQ(bolts.size(), 30u);
    double latest = 0;
    for (const CLightningRun* bolt : bolts) {
      // This fails for a NaN as well as for a negative wait, since a NaN is not greater than or
      // equal to anything.
      EXPECT_GE(-bolt->elapsed, 0.0);
      latest = std::max(latest, -bolt->elapsed);
    }
    EXPECT_LT(latest, 0.3);
  }
}

TEST_F(HitCompanions, ABaseDelayThatIsNoNumberStartsThePuffsAndShardsAtOnce) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SpawnSmokeSpiral(D3DXVECTOR3(0, 0, 0), 0xC8DC4669, 1.0f, 0.0f, 1.0f, nan);
  SpawnIceShards(D3DXVECTOR3(0, 0, 0), 1.0f, nan);
  const auto puffs = showing("smoke_00");
  ASSERT_EQ(puffs.size(), 160u);
  // Only the base delay is dropped. The spiral keeps its own spacing up to 0.4875 s, and the
  // shards below keep their random waits of less than 0.2 s.
  EXPECT_EQ(puffs[0].start_delay, 0.0);
  EXPECT_NEAR(puffs.back().start_delay, 0.4875, 1e-6);
  const auto shards = showing("ice_01");
  ASSERT_EQ(shards.size(), 12u);
  for (const auto& s : shards) {
    EXPECT_GE(s.start_delay, 0.0);
    EXPECT_LT(s.start_delay, 0.2);
  }
}

}  // namespace hit_companions_test
