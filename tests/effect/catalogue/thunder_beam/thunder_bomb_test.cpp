// The thunder bomb: its ring, its life of 0.7 s, the bolts over its sphere
// and the flying sparks of one update; and the flying spark on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "beam_fixture.h"
#include "effect/catalogue/thunder_beam/thunder_beam.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace thunder_bomb_test {

using efEffect::CThunderBomb;

// Steps a bomb by hand and sorts what one update leaves behind: lightning runs from the effect
// table, sparks from the spawn trace, and billboards from a hand-over recorder. Most expectations
// are ranges, because the bomb draws sizes, lifetimes and places at random. The ranges are scaled
// by the bomb's size, which is divided out where that makes the limits easier to read. The last
// test calls the spark helper alone, where the values are fixed.
class ThunderBomb : public beam_test::beam_fixture_t {
 protected:
  static float distance(const float* a, const D3DXVECTOR3& b) {
    return std::sqrt((a[0] - b.x) * (a[0] - b.x) + (a[1] - b.y) * (a[1] - b.y) + (a[2] - b.z) * (a[2] - b.z));
  }
};

TEST_F(ThunderBomb, MakesItsRingAndEndsAfterSevenTenths) {
  auto* bomb = new CThunderBomb(2.0f, D3DXVECTOR3(1, 2, 3));
  EXPECT_TRUE(live(bomb));
  EXPECT_EQ(bomb->pass_id, 16);
  EXPECT_EQ(models().size(), 1u);
  EXPECT_TRUE(advance(bomb, 0.3));
  EXPECT_TRUE(advance(bomb, 0.35));
  // The steps sum to 0.3, 0.65 and 0.7, so reaching the limit is already enough to end the bomb.
  EXPECT_FALSE(advance(bomb, 0.05));
}

TEST_F(ThunderBomb, OneUpdateRunsSurfaceBoltsBranchesAndSparksByTheirTicks) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float s = 2.0f;
  auto* bomb = new CThunderBomb(s, p);
  fire_test::hand_over_recorder_t handed;
  // The recorder starts and the trace is emptied only after the bomb is made, so that its ring is
  // not counted with the update's output.
  trace.clear();
  ASSERT_TRUE(advance(bomb, 0.02));
  // One surface tick (15 segments) at c = 0.4, branches on some of the two
  // 0.01 s ticks (20 segments).
  size_t surface = 0, branches = 0;
  for (CLightningRun* run : in_table<CLightningRun>()) {
    EXPECT_EQ(run->depth_test, 0);
    EXPECT_NE(run->texture, nullptr);
    EXPECT_GE(run->lifetime, 0.2);
    EXPECT_LT(run->lifetime, 0.35);
    // The segment count is what tells the two kinds of run apart: 15 over the surface, 20 for a
    // branch from the centre.
    if (run->segment_count == 15) {
      ++surface;
      const D3DXVECTOR3 from = run->start - p;
      // With s = 2 the middle radius is 5 × 2 × 0.4 = 4, so a surface bolt starts between 3.6 and
      // 4.4 from the centre.
      EXPECT_GE(D3DXVec3Length(&from), 0.9f * 5 * s * 0.4f - 1e-4f);
      EXPECT_LT(D3DXVec3Length(&from), 1.1f * 5 * s * 0.4f + 1e-4f);
    } else {
      EXPECT_EQ(run->segment_count, 20);
      EXPECT_EQ(run->start, p);
      EXPECT_FLOAT_EQ(run->tail_fraction, 0.4f);
      ++branches;
    }
  }
  EXPECT_EQ(surface, 1u);
  // Only an upper limit is possible, since a tick may make no branch.
  EXPECT_LE(branches, 2u);
  // Four sparks of 0.005 s: the first two red, then yellow; odd ones twice
  // the size.
  const auto sparks = showing("ball_02");
  ASSERT_EQ(sparks.size(), 4u);
  for (size_t k = 0; k < sparks.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(sparks[k].params.colour, k < 2 ? 0x00C85032u : 0x00969632u);
    // Dividing by s gives the drawn factor: 0.5 to 1 for even sparks and 1 to 2 for odd ones, or
    // real sizes of 1 to 2 and 2 to 4 here.
    const float size = sparks[k].params.size[0] / s;
    EXPECT_GE(size, k % 2 ? 1.0f : 0.5f);
    EXPECT_LT(size, k % 2 ? 2.0f : 1.0f);
    EXPECT_EQ(sparks[k].position.ease, EaseSqrt);
    // The tween's a holds the place the spark flies to, which lies 4 to 7 times s from the centre,
    // 8 to 14 units here.
    const float reach = distance(sparks[k].position.a, p) / s;
    EXPECT_GE(reach, 4.0f - 1e-4f);
    EXPECT_LT(reach, 7.0f + 1e-4f);
    EXPECT_EQ(sparks[k].opacity.func, TweenFloat);
    EXPECT_EQ(sparks[k].opacity.ease, EaseFlicker);
    EXPECT_FLOAT_EQ(sparks[k].opacity.a[0], 1.0f);
  }
  size_t over_everything = 0;
  for (CBillboard* item : handed.items()) over_everything += item->depth_test == 0;
  EXPECT_EQ(over_everything, handed.items().size());
}

TEST_F(ThunderBomb, AFlyingSparkFadesInToItsAlphaAndKeepsDepthAsMade) {
  effect_test::draw_counter_t draws;
  CBillboard* spark = SpawnFlyoutSpark(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(3, 0, 0), 0x80102030u, 0.5, 1.5f);
  EXPECT_EQ(draws.draws(), 0);
  ASSERT_NE(spark, nullptr);
  // The alpha byte is split from the colour: 0x80 leaves the base colour with alpha 0 and becomes
  // the opacity target 128 / 255, about 0.5.
  EXPECT_EQ(spark->base.colour, 0x00102030u);
  EXPECT_EQ(spark->pass, 5);
  EXPECT_DOUBLE_EQ(spark->lifetime, 0.5);
  EXPECT_FLOAT_EQ(spark->base.size[0], 1.5f);
  EXPECT_FLOAT_EQ(spark->opacity_channel.a[0], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(spark->position_channel.a[0], 3.0f);
  // The helper leaves depth testing on, while the items handed over in the bomb's update have it
  // off, so switching it off is not this function's work.
  EXPECT_EQ(spark->depth_test, 1);
}

}  // namespace thunder_bomb_test
