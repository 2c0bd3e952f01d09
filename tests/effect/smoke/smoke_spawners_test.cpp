// The shared spawners: a smoke cloud's values come from the engine in the
// order they are drawn; a puff drifts only when asked; sparks end where
// their channels lead.
#include "effect/smoke/smoke_spawners.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effect/render/billboard.h"
#include "effect/render/primitive.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "smoke_fixture.h"

namespace smoke_spawners_test {

using smoke_test::replay_t;

// Each spawner is called directly and its items are examined at two moments: as recorded when
// spawned, and after the frame clock has run their channels. The cloud is checked value by value
// against a replay of the engine from the fixture's seed, which works only if both draw in the
// same order. Items made by the other spawners are held to ranges or to the positions and sizes
// their channels reach.
class SmokeSpawners : public smoke_test::smoke_fixture_t {};

TEST_F(SmokeSpawners, ASmokeCloudDrawsItsValuesInOrder) {
  const D3DXVECTOR3 p(1, 2, 3), drift(0.5f, 0, -1);
  ASSERT_TRUE(SpawnSmokeCloud(p, 0x80C0C0C0u, 2.0f, &drift, 0.25, 2.0));
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 3u);

  // The replay is a separate copy started from the fixture's seed, so computing expected values
  // does not advance the program's engine. The cloud takes one draw for its start angle and six
  // for each of three puffs, 19 in all; swapping two of the lines below would shift the expected
  // values.
  replay_t e = replay();
  const float two_pi = 6.2831855f;
  const float start = two_pi * e.r();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& item = items[static_cast<size_t>(i)];
    const float b = (0.4f + 0.2f * e.r()) * 2.0f;
    const float rho = two_pi * e.r();
    // The divisor shortens the life: with 2.0 a puff lasts from 0.4 to 0.6 s.
    const double lifetime = (0.8 + 0.4 * e.t()) / 2.0;
    const float c = 1.5f + e.r();
    const float rise = 3.0f * e.r() * 2.0f;
    // The puff turns by up to an eighth of a circle either way from its first rotation.
    const float turn = rho + 1.5707964f * e.r() - 0.7853982f;
    // The three puffs leave 120 degrees apart, all offset by the one shared start angle.
    const float phi = start + static_cast<float>(i) * 2.0943952f;
    EXPECT_EQ(item.pass, 2);
    EXPECT_EQ(item.params.size[0], b);
    EXPECT_EQ(item.params.rotation, rho);
    EXPECT_EQ(item.lifetime, lifetime);
    // A delay is held as a negative start time.
    EXPECT_EQ(item.start_delay, -0.25);
    EXPECT_EQ(item.position.func, AccelerateVec3);
    EXPECT_FLOAT_EQ(item.position.a[0], c * 2.0f * std::cos(phi) + 0.5f);
    EXPECT_FLOAT_EQ(item.position.a[2], c * 2.0f * std::sin(phi) - 1.0f);
    EXPECT_EQ(item.position.b[1], rise);
    EXPECT_EQ(item.size.a[0], 2.4f * b);
    EXPECT_EQ(item.rotation.a[0], turn);
    EXPECT_EQ(item.opacity.func, TweenEnvelope);
    EXPECT_EQ(item.opacity.a[0], 0.2f);
  }
  // Nothing else was drawn.
  EXPECT_EQ(plovik::Xorshift::global().w, e.engine.w);
}

TEST_F(SmokeSpawners, ACloudWithoutAUsableTimeDivisorMakesNothing) {
  const D3DXVECTOR3 p(0, 0, 0);
  effect_test::draw_counter_t draws;
  for (double k : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
    // The result is true although nothing was made, so a caller cannot take it as proof of puffs.
    // The counter below shows that the call returns before its first draw and leaves the random
    // sequence untouched.
    EXPECT_TRUE(SpawnSmokeCloud(p, 0xFFFFFFFFu, 1.0f, nullptr, 0.0, k));
  }
  EXPECT_TRUE(trace.items().empty());
  EXPECT_EQ(draws.draws(), 0);
}

TEST_F(SmokeSpawners, APuffDriftsOnlyWhenGivenAVelocity) {
  const D3DXVECTOR3 p(0, 1, 0), v(2, 0, 0);
  CBillboard* still = SpawnSmokeBillboard(p, 0xA0F0F0F0u, 1.0f, nullptr);
  CBillboard* moving = SpawnSmokeBillboard(p, 0xA0F0F0F0u, 1.0f, &v);
  ASSERT_NE(still, nullptr);
  ASSERT_NE(moving, nullptr);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].position.empty());
  EXPECT_EQ(items[1].position.func, DriftVec3);
  EXPECT_EQ(items[1].position.a[0], 2.0f);
  for (const auto& item : items) {
    EXPECT_GE(item.params.size[0], 0.4f);
    EXPECT_LT(item.params.size[0], 0.6f);
    EXPECT_GE(item.lifetime, 0.7);
    EXPECT_LT(item.lifetime, 0.9);
    EXPECT_EQ(item.size.a[0], 2.0f * item.params.size[0]);
  }
  // Half a second later the moving puff has gone 1 unit along x.
  frames.step(0.0);
  // Both puffs live at least 0.7 s, so their pointers can still be read at 0.5 s.
  frames.step(0.5);
  EXPECT_FLOAT_EQ(moving->current.position[0], 1.0f);
  EXPECT_EQ(still->current.position[0], 0.0f);
}

TEST_F(SmokeSpawners, SparksRunOutwardOrInwardAlongTheirAxis) {
  const D3DXVECTOR3 p(0, 0, 0);
  CBillboard* out = SpawnSparkBalls(p, 0xFFFFFFFFu, 2.0f, 1.0f, 0.5f, 3.0f, 1.0);
  CBillboard* in = SpawnSparkBallInward(p, 0xFFFFFFFFu, 2.0f, 1.0f, 0.5f, 3.0f, 1.0);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(in, nullptr);
  // The outward spark starts at 0.7 of its length of 2 and stretches to the whole, while the
  // inward one shrinks to 0.4 of it.
  EXPECT_EQ(out->base.size[1], 1.4f);
  EXPECT_EQ(in->base.pivot[1], 3.0f);
  // Flipped: the inward spark's image runs from v = 1 down to 0.
  EXPECT_EQ(in->base.uv[1], 1.0f);
  EXPECT_EQ(in->base.uv[3], 0.0f);
  frames.step(0.0);
  // This stops just short of the 1.0 s life, because an item leaves its manager at its end and
  // could no longer be read. The tolerances cover the missing thousandth.
  frames.step(0.999);
  EXPECT_NEAR(out->current.size[1], 2.0f, 1e-3);
  EXPECT_NEAR(out->current.pivot[1], 3.0f, 1e-2);
  EXPECT_NEAR(in->current.size[1], 0.8f, 1e-3);
  EXPECT_NEAR(in->current.pivot[1], 0.4f, 1e-2);
  EXPECT_EQ(out->pass, 5);
  EXPECT_EQ(out->depth_test, 0);
}

TEST_F(SmokeSpawners, AStreakFliesAlongItsAxisFacingTheViewer) {
  const D3DXVECTOR3 start(1, 0, 0), direction(0, 1, 0);
  CPrimitive* streak = SpawnBall03Streak(start, direction, 4.0f, 0xFFFFFFFFu, 0.5f, 2.0f, 1.0);
  ASSERT_NE(streak, nullptr);
  EXPECT_EQ(streak->pass, 2);
  EXPECT_EQ(streak->face_camera, 1);
  EXPECT_EQ(streak->axis[1], 1.0f);
  EXPECT_EQ(streak->base.size[1], 1.4f);
  frames.step(0.0);
  frames.step(0.25);  // √0.25: half way
  EXPECT_NEAR(streak->current.position[1], 2.0f, 1e-5);
  EXPECT_EQ(streak->current.position[0], 1.0f);
  // Length eases like distance: half way from 1.4 to 2.0 is 1.7.
  EXPECT_NEAR(streak->current.size[1], 1.7f, 1e-5);
  ASSERT_EQ(trace.items().size(), 1u);
  EXPECT_EQ(trace.items()[0].class_name, "CPrimitive");
}

}  // namespace smoke_spawners_test
