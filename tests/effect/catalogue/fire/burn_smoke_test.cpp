// The burning smoke puff: its record and flight from the seeded engine, the
// push along a direction, the molotov form without depth test, and what a
// refused or lifeless puff draws.
#include "effect/catalogue/fire/burn_smoke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/render/billboard.h"
#include "effect/tween/tweens.h"
#include "fire_fixture.h"

namespace burn_smoke_test {

// Each puff takes its random values in a fixed order, first those for its record and then those
// for its flight, so a replay from the seed can rebuild every expected number. Tests that compare
// two puffs reseed between them, which leaves only the differing argument to explain a difference.
// Refused puffs are judged by how many draws they used, as this shows how far the spawn got.
class BurnSmoke : public fire_test::fire_fixture_t {
 protected:
  void reseed() { effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]); }
};

// Lifetime scales the flight: velocity terms are divided by it and acceleration terms by its
// square, so a shorter puff makes its movement faster.
TEST_F(BurnSmoke, APuffDriftsOutRisesAndGrowsFromTheSeededDraws) {
  const D3DXVECTOR3 p(1, 2, 3), push(0.5f, 0, -1);
  const float z = 2.0f, drift = 5.0f;
  const double life = 0.6;
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  CBillboard* puff = SpawnBurnSmoke(&push, true, drift, 3, life, 0.1, p, 0xA0C85032u, z);
  ASSERT_NE(puff, nullptr);
  EXPECT_EQ(draws.draws(), 6);

  // These six lines must keep the order of the spawn's draws. A middle draw of 0.5 gives k = 0.5 ×
  // 2 = 1, and the size then grows to 2.4.
  const float k = (0.4f + 0.2f * replay.r()) * z;
  const float psi = 6.2831855f * replay.r();
  const float q = drift * replay.r();
  const float theta = 6.2831855f * replay.r();
  // Tau is negative, so the sideways drift is braked, while c is positive and speeds up the rise.
  const float tau = -(1.3f + 0.3f * replay.r());
  const float c = 5.0f + 3.0f * replay.r();
  const float d = 0.6f, d2 = d * d;

  ASSERT_EQ(trace.items().size(), 1u);
  const auto& item = trace.items()[0];
  EXPECT_EQ(picture(item), "smoke_00");
  EXPECT_EQ(item.pass, 3);
  EXPECT_EQ(item.lifetime, life);
  EXPECT_EQ(item.params.colour, 0xA0C85032u);
  EXPECT_FLOAT_EQ(item.params.size[0], k);
  EXPECT_FLOAT_EQ(item.params.size[1], k);
  EXPECT_FLOAT_EQ(item.params.rotation, psi);
  EXPECT_EQ(item.position.func, AccelerateVec3);
  EXPECT_NEAR(item.position.a[0], (q * z * std::cos(theta) + 2 * push.x) / d, 1e-4);
  EXPECT_NEAR(item.position.a[1], (z + 2 * push.y) / d, 1e-4);
  EXPECT_NEAR(item.position.a[2], (q * z * std::sin(theta) + 2 * push.z) / d, 1e-4);
  // The push acts against itself here: it adds 2 × push to the start speed and takes 0.8 × push
  // from the acceleration.
  EXPECT_NEAR(item.position.b[0], (tau * q * z * std::cos(theta) - 0.8f * push.x) / d2, 1e-3);
  EXPECT_NEAR(item.position.b[1], (c * z - 0.8f * push.y) / d2, 1e-3);
  EXPECT_NEAR(item.position.b[2], (tau * q * z * std::sin(theta) - 0.8f * push.z) / d2, 1e-3);
  EXPECT_EQ(item.size.func, TweenVec2);
  EXPECT_FLOAT_EQ(item.size.a[0], 2.4f * k);
  EXPECT_EQ(item.opacity.func, TweenEnvelope);
  EXPECT_FLOAT_EQ(item.opacity.a[0], 0.2f);
  EXPECT_FLOAT_EQ(item.opacity.b[0], 0.6f);
  // Started 0.1 s into its life, in group 1 whatever the spawn group.
  EXPECT_DOUBLE_EQ(puff->elapsed, 0.1);
  EXPECT_EQ(puff->time_mask, 1u);
  EXPECT_EQ(puff->draw_mask, 1u);
  EXPECT_EQ(puff->depth_test, 1);
}

// Subtracting a puff without push cancels everything random. At a life of 0.5 s the push adds 2 /
// 0.5 = 4 to the upward speed and -0.8 / 0.25 = -3.2 to the acceleration.
TEST_F(BurnSmoke, AnUpwardPushStartsTwoOverTheLifeFasterAndBrakesEightTenthsOverItsSquare) {
  const D3DXVECTOR3 p(0, 0, 0), up(0, 1, 0);
  const double life = 0.5;
  SpawnBurnSmoke(nullptr, true, 5.0f, 5, life, 0.0, p, 0xFFFFFFFFu, 3.0f);
  reseed();
  SpawnBurnSmoke(&up, true, 5.0f, 5, life, 0.0, p, 0xFFFFFFFFu, 3.0f);
  ASSERT_EQ(trace.items().size(), 2u);
  const auto &plain = trace.items()[0].position, &pushed = trace.items()[1].position;
  EXPECT_NEAR(pushed.a[1] - plain.a[1], 2.0f / 0.5f, 1e-4);
  EXPECT_NEAR(pushed.b[1] - plain.b[1], -0.8f / 0.25f, 1e-3);
  // The push has no x or z part, so these axes must match exactly, without a tolerance.
  for (int axis : {0, 2}) {
    EXPECT_EQ(pushed.a[axis], plain.a[axis]);
    EXPECT_EQ(pushed.b[axis], plain.b[axis]);
  }
}

// Equal size, rotation and flight after a reseed show that both forms use the same draws in the
// same order; only the depth test differs.
TEST_F(BurnSmoke, TheMolotovPuffIsTheSamePuffDrawnOverEverything) {
  const D3DXVECTOR3 p(4, 0, 1);
  CBillboard* burn = SpawnBurnSmoke(nullptr, true, 5.0f, 5, 0.6, 0.0, p, 0xA0C85032u, 2.0f);
  reseed();
  CBillboard* molotov = SpawnMolotovSmoke(5.0f, 5, 0.6, 0.0, p, 0xA0C85032u, 2.0f);
  ASSERT_NE(burn, nullptr);
  ASSERT_NE(molotov, nullptr);
  EXPECT_EQ(burn->depth_test, 1);
  EXPECT_EQ(molotov->depth_test, 0);
  const auto &a = trace.items()[0], &b = trace.items()[1];
  EXPECT_EQ(a.params.size[0], b.params.size[0]);
  EXPECT_EQ(a.params.rotation, b.params.rotation);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.position.a[i], b.position.a[i]);
    EXPECT_EQ(a.position.b[i], b.position.b[i]);
  }
}

// The lifetime is checked before anything is drawn, and the manager only after the record is made.
// The four flight draws are never reached. The counts matter because an extra draw would shift the
// random values of whatever is spawned next.
TEST_F(BurnSmoke, ARefusedPuffTakesOnlyItsRecordsDrawsAndALifelessOneNone) {
  const struct {
    int32_t pass;
    double lifetime;
    int64_t draws;
  } cases[] = {
      {16, 0.6, 2},  // no manager for pass 16: size and rotation were drawn for the record
      {5, 0.0, 0},
      {5, -1.0, 0},
      {5, std::numeric_limits<double>::quiet_NaN(), 0},
      {5, std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pass << ' ' << c.lifetime);
    effect_test::draw_counter_t draws;
    EXPECT_EQ(
        SpawnBurnSmoke(nullptr, true, 5.0f, c.pass, c.lifetime, 0.0, D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, 1),
        nullptr);
    EXPECT_EQ(draws.draws(), c.draws);
  }
  EXPECT_TRUE(trace.items().empty());
}

}  // namespace burn_smoke_test
