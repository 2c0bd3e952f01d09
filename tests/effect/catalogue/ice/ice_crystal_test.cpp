// The ice crystal recipe: what a crystal draws and sets up for each shape,
// how the two shatter handlers break it up, the rise easings, and the cross
// afterimage.
#include "effect/catalogue/ice/ice_crystal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect/render/afterimage.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "ice_fixture.h"

namespace ice_crystal_test {

using ice_test::kTwoPi;

// Follows ice crystals from spawning to shattering and checks the values they set up and the
// debris they throw. The fixture builds a crystal from a shape and a placement; a derived fixture
// then runs one past its end and hands back a random replay advanced beyond the mesh triangles.
// The tests compare crosses and shards with that replay, so the order in which they read draws has
// to match the shatter handlers. The rise easings are tested as plain functions, and the cross
// afterimage is spawned on its own.
class IceCrystal : public ice_test::ice_fixture_t {
 protected:
  // A crystal of `shape` at (1, 2, 3), 2 wide and 5 high, standing up.
  CEffectModel* spawn(const ice_crystal_shape_t& shape, uint32_t shard, double lifetime = 0.8,
                      double delay = 0.0) {
    // The placement takes the axis as a pointer, so the array is static and outlives this call.
    static constexpr float kUp[3] = {0.0f, 1.0f, 0.0f};
    const ice_crystal_at_t at{{1, 2, 3}, 2.0f, 5.0f, 0.25f, kUp, shard, lifetime, delay};
    return SpawnIceCrystal(shape, at);
  }
};

TEST_F(IceCrystal, CoarseShapesDrawTheirSegmentWordThenTheirTextureDrift) {
  struct row_t {
    const ice_crystal_shape_t* shape;
    bool holds_opacity;
    EaseFunc rise;
    CEffectModel::EndHandler shatter;
  };
  const row_t rows[] = {{&kIceNeedleCrystal, false, EaseNeedleRise, ShatterIceNeedle},
                        {&kIceSpikeCrystal, true, EaseQuickRise, ShatterGlaciationSpike}};
  for (const row_t& row : rows) {
    ClearEffects();
    // Both the replay and the counter start before the spawn, because the crystal makes its draws
    // while it is being set up.
    auto replay = replay_from_here();
    effect_test::draw_counter_t draws;
    CEffectModel* crystal = spawn(*row.shape, 7, 0.8, 0.3);
    ASSERT_NE(crystal, nullptr);
    EXPECT_EQ(draws.draws(), 3);
    // The low bit of the first draw picks the segments: an odd word gives 4, an even one 3. The
    // two draws left go to the texture drift.
    EXPECT_EQ(crystal->model.segments(), (replay.w() & 1u) ? 4u : 3u);
    EXPECT_EQ(crystal->model.rows(), 2u);
    EXPECT_EQ(crystal->channels.uv.func, TweenColor);
    EXPECT_FLOAT_EQ(crystal->channels.uv.a[0], 0.1f * replay.r());
    EXPECT_FLOAT_EQ(crystal->channels.uv.a[1], 0.1f + 0.2f * replay.r());
    // The last two uv values are the same in the target and in the base below, so only the first
    // two drift.
    EXPECT_EQ(crystal->channels.uv.a[2], 2.0f);
    EXPECT_EQ(crystal->channels.uv.a[3], 3.0f);
    EXPECT_EQ(crystal->base.uv[2], 2.0f);
    EXPECT_EQ(crystal->base.uv[3], 3.0f);

    EXPECT_EQ(crystal->pass_id, 5);
    EXPECT_EQ(models(), std::vector<CEffectModel*>{crystal});
    EXPECT_NE(crystal->texture, nullptr);
    EXPECT_EQ(crystal->base.first_colour, 0x006464C8u);
    EXPECT_EQ(crystal->base.last_colour, 0x006464C8u);
    EXPECT_EQ(crystal->base.scale[0], 2.0f);
    // The crystal starts at full width but zero height, and the scale channel's target keeps the
    // width at 2 while the height rises to 5.
    EXPECT_EQ(crystal->base.scale[1], 0.0f);
    EXPECT_EQ(crystal->base.rotation, 0.25f);
    EXPECT_EQ(crystal->channels.scale.ease, row.rise);
    EXPECT_EQ(crystal->channels.scale.a[0], 2.0f);
    EXPECT_EQ(crystal->channels.scale.a[1], 5.0f);
    EXPECT_EQ(crystal->channels.scale.a[2], 2.0f);
    EXPECT_EQ(!crystal->channels.opacity.empty(), row.holds_opacity);
    if (row.holds_opacity) {
      EXPECT_EQ(crystal->channels.opacity.ease, EaseOne);
      EXPECT_EQ(crystal->channels.opacity.a[0], 1.0f);
    }
    EXPECT_EQ(crystal->end_handler, row.shatter);
    // The shard size travels as the end data, which is how the shatter handler gets it when the
    // life is over.
    EXPECT_EQ(crystal->end_data, 7u);
    EXPECT_EQ(crystal->align_to_axis, 1);
    EXPECT_EQ(crystal->axis[1], 1.0f);
    // The delay is stored as negative elapsed time, so it comes before the 0.8 s lifetime instead
    // of shortening it.
    EXPECT_DOUBLE_EQ(crystal->elapsed, -0.3);
    EXPECT_DOUBLE_EQ(crystal->lifetime, 0.8);
  }
}

TEST_F(IceCrystal, AFixedShapeWithoutDriftDrawsNothingAndKeepsItsAxis) {
  // A fixed count of five segments and no drift leave nothing to draw, so spawning this shape does
  // not move the random sequence on. The uv scale of 3 is still set, without a channel.
  const ice_crystal_shape_t fine{5, 5, {3.0f, 3.0f}, 255, 0, 1, EaseQuickRise, ShatterGlaciationSpike};
  effect_test::draw_counter_t draws;
  // A null axis is allowed and leaves the crystal unaligned.
  const ice_crystal_at_t at{{0, 0, 0}, 1.0f, 1.0f, 0.0f, nullptr, 0, 1.0, 0.0};
  CEffectModel* crystal = SpawnIceCrystal(fine, at);
  ASSERT_NE(crystal, nullptr);
  EXPECT_EQ(draws.draws(), 0);
  EXPECT_EQ(crystal->model.segments(), 5u);
  EXPECT_EQ(crystal->model.rows(), 5u);
  EXPECT_TRUE(crystal->channels.uv.empty());
  EXPECT_EQ(crystal->align_to_axis, 0);
  EXPECT_EQ(crystal->base.uv[2], 3.0f);
}

// The spawn returns null and leaves no crystal in the effect table.
TEST_F(IceCrystal, ALifeThatIsNoNumberMakesNoCrystal) {
  EXPECT_EQ(spawn(kIceSpikeCrystal, 1, std::numeric_limits<double>::quiet_NaN()), nullptr);
  EXPECT_TRUE(models().empty());
}

// Runs a crystal to its end: the replay from the frame in which it shatters,
// past the draws of its flying triangles.
struct shattered_t {
  // Held by value, so a test can go on reading draws from where the triangles' draws stopped.
  smoke_test::replay_t replay;
  // The crystal's position before its end, which the expected crosses and shards are measured
  // from.
  D3DXVECTOR3 at;
  size_t triangles;
};

class IceShatter : public IceCrystal {
 protected:
  // Spawns a crystal with a 0.1 s life, brings it to its first frame, then steps 0.2 s so that its
  // end handler runs. Position and triangle count are read beforehand, because the crystal is no
  // longer live afterwards.
  shattered_t shatter(const ice_crystal_shape_t& shape, uint32_t shard) {
    CEffectModel* crystal = spawn(shape, shard, 0.1);
    EXPECT_NE(crystal, nullptr);
    frames.step(0.0);
    // Two triangles for each cell of the mesh: 3 segments by 2 rows give 12, and 4 segments give
    // 16.
    const size_t triangles = 2u * crystal->model.segments() * crystal->model.rows();
    const D3DXVECTOR3 at(crystal->current.position);
    trace.clear();
    // Taken after the spawn's own draws, so the replay starts with the first draw of the
    // shattering frame.
    auto replay = replay_from_here();
    frames.step(0.2);
    EXPECT_FALSE(live(crystal));
    // A triangle uses five draws, so 12 triangles skip 60. The crosses and shards are drawn after
    // all of them.
    for (size_t i = 0; i < 5 * triangles; ++i) replay.w();
    return {replay, at, triangles};
  }
};

// With a shard size of 0 both handlers still break the mesh into its triangles but add no crosses
// or shards.
TEST_F(IceShatter, AShardSizeOfZeroBreaksTheMeshOnly) {
  for (const ice_crystal_shape_t* shape : {&kIceNeedleCrystal, &kIceSpikeCrystal}) {
    ClearEffects();
    const shattered_t done = shatter(*shape, 0);
    EXPECT_EQ(of_class("CTriangle"), done.triangles);
    for (const auto& item : trace.items()) {
      if (item.class_name != "CTriangle") continue;
      EXPECT_EQ(picture(item), "ice_00");
    }
    EXPECT_TRUE(showing("cross_00").empty());
    EXPECT_TRUE(showing("ice_01").empty());
  }
}

TEST_F(IceShatter, TheNeedleThrowsTwoCrossesUpwardsAndFourIceShards) {
  const uint32_t n = 3;
  shattered_t done = shatter(kIceNeedleCrystal, n);
  auto& rp = done.replay;
  const auto crosses = showing("cross_00");
  ASSERT_EQ(crosses.size(), 2u);
  for (const auto& cross : crosses) {
    // A cross takes six draws: lifetime, size, alpha, distance and two angles. Both crosses are
    // drawn before the first shard.
    const double lifetime = 0.7 + 0.4 * rp.r();
    const float size = 0.6f + 0.6f * rp.r();
    const uint32_t alpha = 80 + rp.w() % 100;
    // The distance grows with the shard size, here from 2.1 up to 3.9 for n = 3, while the cross's
    // own size does not depend on n.
    const float b = (0.7f + 0.6f * rp.r()) * n;
    const float t1 = kTwoPi * rp.r(), t2 = kTwoPi * rp.r();
    EXPECT_EQ(cross.class_name, "CBBAfter");
    EXPECT_NEAR(cross.lifetime, lifetime, 1e-6);
    EXPECT_FLOAT_EQ(cross.params.size[0], size);
    // The base colour has alpha 0; the drawn alpha, 80 to 179, becomes the opacity channel's
    // target as a fraction of 255.
    EXPECT_EQ(cross.params.colour, 0x006464C8u);
    EXPECT_FLOAT_EQ(cross.opacity.a[0], alpha / 255.0f);
    EXPECT_NEAR(cross.position.a[0], done.at.x + b * std::cos(t1) * std::cos(t2), 1e-4);
    // Adding 1 to the sine keeps the height offset between 0 and 2b, so a cross never heads below
    // the crystal's position.
    EXPECT_NEAR(cross.position.a[1], done.at.y + b * (std::sin(t1) + 1), 1e-4);
    EXPECT_NEAR(cross.position.a[2], done.at.z + b * std::cos(t1) * std::sin(t2), 1e-4);
  }
  const auto shards = showing("ice_01");
  ASSERT_EQ(shards.size(), 4u);
  for (size_t j = 0; j < shards.size(); ++j) {
    // A larger draw makes a smaller shard: 0.5 gives 0.07 × 3 = 0.21.
    const float e = (0.1f - 0.06f * rp.r()) * n;
    const double lifetime = 0.4 + 0.1 * rp.r();
    const float rotation = kTwoPi * rp.r();
    const float d = 0.7f * n + 0.6f * n * rp.r();
    const float phi = kTwoPi * rp.r();
    const double delay = 0.15 * rp.r();
    const auto& shard = shards[j];
    EXPECT_FLOAT_EQ(shard.params.size[0], e);
    EXPECT_NEAR(shard.lifetime, lifetime, 1e-6);
    EXPECT_FLOAT_EQ(shard.params.rotation, rotation);
    EXPECT_EQ(shard.params.colour, 0xC86464C8u);
    EXPECT_EQ(shard.position.ease, EaseSqrt);
    EXPECT_NEAR(shard.position.a[0], done.at.x + d * std::cos(phi), 1e-4);
    // The first two shards climb twice their distance d and the last two climb d; all four land on
    // a circle of radius d around the crystal.
    EXPECT_NEAR(shard.position.a[1], done.at.y + d * (j < 2 ? 2.0f : 1.0f), 1e-4);
    EXPECT_NEAR(shard.position.a[2], done.at.z + d * std::sin(phi), 1e-4);
    EXPECT_NEAR(shard.start_delay, delay, 1e-6);
  }
}

TEST_F(IceShatter, TheSpikeDrawsItsDistanceBeforeItsAlphaAndThrowsNoShards) {
  const uint32_t n = 5;
  shattered_t done = shatter(kIceSpikeCrystal, n);
  auto& rp = done.replay;
  const auto crosses = showing("cross_00");
  ASSERT_EQ(crosses.size(), 2u);
  for (const auto& cross : crosses) {
    const double lifetime = 0.7 + 0.4 * rp.r();
    const float size = 0.6f + 0.6f * rp.r();
    // The needle's handler draws alpha first and distance second. Both orders use the same number
    // of draws, so only the values can show a swap.
    const float f = (0.7f + 0.6f * rp.r()) * n;
    const uint32_t alpha = rp.w() % 100 + 80;
    const float a = kTwoPi * rp.r(), b = kTwoPi * rp.r();
    EXPECT_NEAR(cross.lifetime, lifetime, 1e-6);
    EXPECT_FLOAT_EQ(cross.params.size[0], size);
    EXPECT_FLOAT_EQ(cross.opacity.a[0], alpha / 255.0f);
    EXPECT_NEAR(cross.position.a[0], done.at.x + f * std::cos(a) * std::cos(b), 1e-4);
    // Without the needle's added 1 the target lies anywhere on a sphere around the crystal, also
    // below it.
    EXPECT_NEAR(cross.position.a[1], done.at.y + f * std::sin(a), 1e-4);
    EXPECT_NEAR(cross.position.a[2], done.at.z + f * std::cos(a) * std::sin(b), 1e-4);
  }
  EXPECT_TRUE(showing("ice_01").empty());
}

TEST(IceRise, TheCrystalsReachTheirHeightEarlyInTheirLife) {
  struct row_t {
    EaseFunc ease;
    double x;
    float expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Both easings follow a square root up to full height, reached at 0.15 of the life for the quick
  // rise and 0.2 for the needle. A quarter of the way there, 0.0375 or 0.05, the height is already
  // 0.5. Later values stay at 1; negative and NaN input give 0.
  const row_t rows[] = {
      {EaseQuickRise, 0.0, 0.0f},   {EaseQuickRise, 0.0375, 0.5f}, {EaseQuickRise, 0.15, 1.0f},
      {EaseQuickRise, 0.9, 1.0f},   {EaseQuickRise, -0.5, 0.0f},   {EaseQuickRise, nan, 0.0f},
      {EaseNeedleRise, 0.05, 0.5f}, {EaseNeedleRise, 0.2, 1.0f},   {EaseNeedleRise, 0.1, 0.70710677f},
  };
  for (const row_t& row : rows) EXPECT_FLOAT_EQ(row.ease(row.x), row.expected) << row.x;
}

TEST_F(IceCrystal, TheCrossAfterimageBlinksUpToItsAlphaOnItsWayToTheTarget) {
  const float s[3] = {1, 2, 3}, t[3] = {4, 6, 8};
  CBBAfter* cross = SpawnCrossAfterimage(s, t, 0x80112233u, 0.9, 0.5f);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->pass, 5);
  // The alpha byte 0x80 is taken out of the base colour and comes back as the opacity peak,
  // 128/255.
  EXPECT_EQ(cross->base.colour, 0x00112233u);
  EXPECT_EQ(cross->start_opacity, 0.0f);
  EXPECT_DOUBLE_EQ(cross->interval, 0.1);
  EXPECT_DOUBLE_EQ(cross->afterimage_lifetime, 0.9);
  EXPECT_EQ(cross->depth_test, 0);
  EXPECT_EQ(cross->position_channel.ease, EaseSqrt);
  EXPECT_EQ(cross->position_channel.a[2], 8.0f);
  const auto crosses = showing("cross_00");
  ASSERT_EQ(crosses.size(), 1u);
  // Ten blinks: full at the middle of each tenth, dark at its ends.
  float v = 0;
  const float zero = 0;
  // A tenth of the 0.9 s life is 0.09 s, so 0.045 s is the middle of the first blink and 0.09 s
  // its end.
  cross->opacity_channel.run(&v, &zero, 0.045, 0.9);
  EXPECT_NEAR(v, 128 / 255.0f, 1e-5);
  cross->opacity_channel.run(&v, &zero, 0.09, 0.9);
  EXPECT_NEAR(v, 0.0f, 1e-5);
}

}  // namespace ice_crystal_test
