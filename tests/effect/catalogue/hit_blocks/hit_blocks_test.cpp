// The hit building blocks: each block's items, their set-up and the random
// values they draw, in order, from the program-wide engine; the burst table,
// the streak planes and the shard stretches; refused items and empty counts.
#include "effect/catalogue/hit_blocks/hit_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blocks_fixture.h"
#include "effect/catalogue/hit_blocks/hit_block_recipes.h"
#include "effect/frame/effect_frame.h"
#include "effect/recipes/item_builder.h"
#include "effect/render/primitive.h"
#include "effect/render/state_scopes.h"
#include "effect/tween/easing.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"

namespace hit_blocks_test {

using blocks_test::replay_t;
using blocks_test::turn;
using effect_test::draw_counter_t;

class HitBlocks : public blocks_test::blocks_fixture_t {
 protected:
  // The three coordinates differ, so an axis swapped on the way into an item shows up in the
  // position checks.
  const D3DXVECTOR3 p{1.0f, 2.0f, 3.0f};
};

// Takes a plain float pointer so that it can read a track's value array as well as a vector. Only
// the first three floats are compared, within the few units of rounding that EXPECT_FLOAT_EQ
// allows.
void expect_vec3(const float* got, const D3DXVECTOR3& want) {
  EXPECT_FLOAT_EQ(got[0], want.x);
  EXPECT_FLOAT_EQ(got[1], want.y);
  EXPECT_FLOAT_EQ(got[2], want.z);
}

TEST_F(HitBlocks, BallBurstsFollowTheirRowsAndDrawFourValuesPerBall) {
  // f scales the sideways speed and h the lift, both times s, while g is the downward pull as it
  // stands. The fountain's expected g fits 7 - 10 * s at 1, 2.5 and 4, giving -3, -18 and -33, but
  // stays at -33 for 6. Its size scale follows s between those ends and reads 1.5 at 1 and 4.5 at
  // 6.
  const struct {
    const char* name;
    ball_burst_t burst;
    float s;
    double life_base, life_spread;
    float size_base, size_spread, scale;
    float f, h, g;
  } cases[] = {
      {"ring", ball_burst_t::ring, 2.0f, 0.35, 0.15, 0.2f, 0.3f, 1.0f, 2.5f, 1.8f, -20.0f},
      {"splash", ball_burst_t::splash, 2.0f, 0.35, 0.15, 0.25f, 0.25f, 1.0f, 2.5f, 1.8f, -20.0f},
      {"fountain at 4 falls at 33", ball_burst_t::fountain, 4.0f, 0.25, 0.1, 0.05f, 0.07f, 4.0f, 3, 3,
       -33.0f},
      {"fountain above 4 too", ball_burst_t::fountain, 6.0f, 0.25, 0.1, 0.05f, 0.07f, 4.5f, 3, 3, -33.0f},
      {"fountain at 1 falls at 3, sized as 1.5", ball_burst_t::fountain, 1.0f, 0.25, 0.1, 0.05f, 0.07f, 1.5f,
       3, 3, -3.0f},
      {"fountain at 2.5", ball_burst_t::fountain, 2.5f, 0.25, 0.1, 0.05f, 0.07f, 2.5f, 3, 3, -18.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This has to come before the spawn: the replay further down can match only if it starts from
    // the same engine state as the burst did.
    fresh();
    draw_counter_t draws;
    SpawnBall03BurstOf(c.burst, p, 0xC8C86432u, c.s, 0.25);
    // Sixteen balls take four values each: lifetime, size, the shared value ra and the second
    // angle.
    EXPECT_EQ(draws.draws(), 16 * 4);
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), 16u);
    // The replay is one stream that runs on across the balls, so a single extra or missing draw in
    // one ball shifts the expected values of all the balls after it.
    replay_t e = replay();
    for (const auto& item : items) {
      const double lifetime = c.life_base + c.life_spread * e.r();
      const float size = (c.size_base + c.size_spread * e.r()) * c.scale;
      // One draw feeds both the speed and the first angle, so the two are tied together. With ra =
      // 0.5 in the ring row at s = 2, u is 0.9 * 2.5 * 2 = 4.5 and the first angle is half a turn.
      const float ra = e.r();
      const float a2 = turn(e);
      const float u = (0.6f + 0.6f * ra) * c.f * c.s;
      const D3DXVECTOR3 v = u * UnitDirection(6.2831855f * ra, a2) + D3DXVECTOR3(0, c.h * c.s, 0);
      EXPECT_EQ(picture(item), "ball_03");
      EXPECT_EQ(item.pass, 5);
      EXPECT_EQ(item.params.colour, 0xC8C86432u);
      EXPECT_DOUBLE_EQ(item.lifetime, lifetime);
      EXPECT_FLOAT_EQ(item.params.size[0], size);
      EXPECT_FLOAT_EQ(item.params.size[1], size);
      EXPECT_EQ(item.start_delay, 0.25);
      EXPECT_EQ(item.position.func, AccelerateVec3);
      EXPECT_EQ(item.position.ease, EaseSqrt);
      // With AccelerateVec3 the track's a holds the starting velocity and b the acceleration, not
      // two end points as in the tweened tracks of the streaks.
      expect_vec3(item.position.a, v);
      expect_vec3(item.position.b, D3DXVECTOR3(0, c.g, 0));
      EXPECT_EQ(item.opacity.func, TweenEnvelope);
      EXPECT_EQ(item.opacity.a[0], 0.2f);
      EXPECT_EQ(item.opacity.b[0], 0.8f);
    }
  }
}

TEST_F(HitBlocks, ARingEndsInAShineBallAfterItsDelay) {
  SpawnBall03Ring(p, 0xC86464C8u, 2.0f, 0.3);
  const auto& items = trace.items();
  // Sixteen balls come first, then the three items of the shine ball. The index 16 + i below rests
  // on that order.
  ASSERT_EQ(items.size(), 19u);
  // Sizes are for s = 2: 0.6, 1.4 and 0.4 times s. The colours share the RGB C86432 and differ in
  // alpha alone; they do not come from the ring's own colour argument, whose RGB is 6464C8.
  const struct {
    const char* texture;
    float size;
    uint32_t colour;
    float rotation;
  } shine[] = {{"shine_00", 1.2f, 0xC8C86432u, 0.0f},
               {"shine_00", 2.8f, 0x64C86432u, 0.1f},
               {"ball_03", 0.8f, 0xF0C86432u, 0}};
  float end[4];
  // The top byte of this colour is 0, so the end value carries no alpha. As the opacity track
  // stays empty, the fade has to come from the colour track.
  UnpackColor(0xC83232u, end);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& item = items[static_cast<size_t>(16 + i)];
    EXPECT_EQ(picture(item), shine[i].texture);
    EXPECT_FLOAT_EQ(item.params.size[0], shine[i].size);
    EXPECT_FLOAT_EQ(item.params.size[1], shine[i].size);
    EXPECT_EQ(item.params.colour, shine[i].colour);
    EXPECT_EQ(item.params.rotation, shine[i].rotation);
    EXPECT_EQ(item.lifetime, 0.2);
    EXPECT_EQ(item.start_delay, 0.3);
    EXPECT_EQ(item.colour.func, TweenVec4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(item.colour.a[k], end[k]);
    EXPECT_TRUE(item.opacity.empty());
  }
  // The delay argument reaches the balls too, so they and the shine start together.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(items[static_cast<size_t>(i)].start_delay, 0.3);
}

TEST_F(HitBlocks, ASplashSoundsByItsSizeAndShinesInItsOwnColours) {
  // The two sizes sit on either side of the switch: 3 itself still plays the first sound, and a
  // value just above it plays the other.
  const struct {
    float s;
    const char* sound;
  } cases[] = {{3.0f, "sb002"}, {3.01f, "sb000"}};
  effect_test::sound_recorder_t sounds;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    // The recorder outlives the loop, so without this the second round would still hold the first
    // round's name.
    sounds.clear();
    trace.clear();
    SpawnBall03Splash(p, 0xC83232C8u, c.s, 0x123456u, 0x00654321u);
    EXPECT_EQ(sounds.names(), std::vector<std::string>{c.sound});
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), 19u);
    // The first shine item keeps its own alpha of C8 and takes its RGB from the colour passed in,
    // so 0x123456 becomes 0xC8123456.
    EXPECT_EQ(items[16].params.colour, 0xC8123456u);
    EXPECT_EQ(items[16].start_delay, 0.0);
    // The second shine item is 1.4 times the size, as in the ring: 4.2 at s = 3.
    EXPECT_FLOAT_EQ(items[17].params.size[0], 1.4f * c.s);
  }
}

TEST_F(HitBlocks, StreakRingsRushInwardInTheirPlane) {
  // Both functions share one signature, which lets one loop check them; only the plane of the
  // direction differs.
  const struct {
    const char* name;
    void (*spawn)(int, float, float, double, const D3DXVECTOR3&, uint32_t, float);
    bool vertical;
  } cases[] = {{"horizontal", SpawnHit2Primitives1, false}, {"vertical", SpawnHit2Primitives3, true}};
  const int n = 5;
  const float k = 2.0f, q = 0.8f, s = 1.5f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    draw_counter_t draws;
    c.spawn(n, k, q, 0.1, p, 0xF0C85032u, s);
    // Each streak draws its angle, length, speed and delay, so five streaks take 20 values.
    EXPECT_EQ(draws.draws(), 4 * n);
    const auto& items = trace.items();
    // The axis and the alignment flags are read from the live objects, not from the traced
    // records. The checks pair live[i] with items[i], so both lists must be in order of creation.
    const std::vector<CBillboard*> live = held(5);
    ASSERT_EQ(items.size(), static_cast<size_t>(n));
    ASSERT_EQ(live.size(), static_cast<size_t>(n));
    replay_t e = replay();
    for (size_t i = 0; i < items.size(); ++i) {
      const auto& item = items[i];
      const float a = turn(e);
      const float l = (0.8f + 0.4f * e.r()) * s;
      // The sign is negative, so the position track's value lies across p from d. With s = 1.5 the
      // distance runs from 1.8 up to 2.7.
      const float v = -(1.2f + 0.6f * e.r()) * s;
      // The spread scales with q while the base does not: with q = 0.8 the delays run from 0.1 up
      // to 0.14.
      const double delay = 0.1 + 0.05 * q * e.r();
      const D3DXVECTOR3 d =
          c.vertical ? D3DXVECTOR3(std::sin(a), std::cos(a), 0) : D3DXVECTOR3(std::sin(a), 0, std::cos(a));
      EXPECT_EQ(picture(item), "hit2");
      EXPECT_EQ(item.class_name, "CPrimitive");
      // The width starts at 0.21 * k * l and its track ends at 0.07 * k * l, a third of that,
      // while the length grows from 0 to l. With k = 2 and l = 1.5 the width goes from 0.63 to
      // 0.21.
      EXPECT_FLOAT_EQ(item.params.size[0], 0.21f * k * l);
      EXPECT_EQ(item.params.size[1], 0.0f);
      EXPECT_EQ(item.params.rotation, a);
      EXPECT_DOUBLE_EQ(item.lifetime, 0.35 * q);
      EXPECT_EQ(item.size.ease, EaseLinear);
      EXPECT_FLOAT_EQ(item.size.a[0], 0.07f * k * l);
      EXPECT_FLOAT_EQ(item.size.a[1], l);
      EXPECT_EQ(item.position.func, TweenVec3);
      expect_vec3(item.position.a, p + v * d);
      EXPECT_EQ(item.opacity.a[0], 0.0f);
      EXPECT_EQ(item.opacity.b[0], 0.7f);
      EXPECT_DOUBLE_EQ(item.start_delay, delay);
      const auto* primitive = dynamic_cast<const CPrimitive*>(live[i]);
      // A fatal check, because the lines below read through the pointer and a failed cast gives
      // null.
      ASSERT_NE(primitive, nullptr);
      expect_vec3(primitive->axis, d);
      EXPECT_EQ(primitive->align_to_axis, 1);
      EXPECT_EQ(primitive->face_camera, 1);
    }
  }
}

TEST_F(HitBlocks, ShardBurstsStretchByTheirFactors) {
  // m1 scales the length and m2 the width of a shard. Both are 1 for the plain shards, so the ball
  // row alone shows whether the factors are applied and not swapped.
  const struct {
    const char* name;
    const char* texture;
    int count;
    float m1, m2;
  } cases[] = {{"hit2 shards", "hit2", 12, 1.0f, 1.0f}, {"ball shards", "ball_03", 6, 0.5f, 1.7f}};
  const float q = 0.6f, s1 = 0.3f, s2 = 2.2f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    draw_counter_t draws;
    // The count also picks the function: SpawnHit2Primitives2 takes no count and makes twelve,
    // whereas SpawnBall03Primitives is told how many to make.
    if (c.count == 12)
      SpawnHit2Primitives2(p, 0x8CC86496u, s1, s2, q, 0.0);
    else
      SpawnBall03Primitives(c.count, q, 0.0, p, 0x8CC86496u, s1, s2);
    // The seven draws are the rotation, length, width, speed, two direction angles and the delay.
    EXPECT_EQ(draws.draws(), 7 * c.count);
    const auto& items = trace.items();
    const std::vector<CBillboard*> live = held(5);
    ASSERT_EQ(items.size(), static_cast<size_t>(c.count));
    ASSERT_EQ(live.size(), static_cast<size_t>(c.count));
    replay_t e = replay();
    for (size_t i = 0; i < items.size(); ++i) {
      const auto& item = items[i];
      const float a = turn(e);
      const float l = (1.4f + 0.7f * e.r()) * s1 * c.m1;
      // s1 drives the length, s2 the width and the speed, and m2 touches the width alone. With a
      // draw of 0.5 the ball shards get w = 0.5 * 2.2 * 1.7 = 1.87 but v = -1.5 * 2.2 = -3.3.
      const float w = (0.4f + 0.2f * e.r()) * s2 * c.m2;
      const float v = -(1.2f + 0.6f * e.r()) * s2;
      // The first angle is drawn in its own statement because C++ leaves the order of evaluating
      // function arguments open; two draws inside one call could swap the angles.
      const float a1 = turn(e);
      const D3DXVECTOR3 d = UnitDirection(a1, turn(e));
      const double delay = 0.05 * q * e.r();
      EXPECT_EQ(picture(item), c.texture);
      EXPECT_FLOAT_EQ(item.params.size[0], l);
      EXPECT_EQ(item.params.rotation, a);
      EXPECT_FLOAT_EQ(item.size.a[0], l / 3.0f);
      EXPECT_FLOAT_EQ(item.size.a[1], w);
      expect_vec3(item.position.a, p + v * d);
      EXPECT_EQ(item.opacity.b[0], 0.8f);
      EXPECT_DOUBLE_EQ(item.start_delay, delay);
      // The reference form of the cast throws on a wrong type, which fails the test without a null
      // check.
      expect_vec3(dynamic_cast<const CPrimitive&>(*live[i]).axis, d);
    }
  }
}

TEST_F(HitBlocks, ARefusedItemTakesOnlyTheDrawsOfItsRecord) {
  // A pass without a manager refuses every item: what a failed allocation does.
  const int32_t no_pass = 99;
  // The expected counts are the draws made before the item is requested: 2 of a ball's 4, 2 of a
  // streak's 4 and 3 of a shard's 7. Speed, direction and delay are drawn only once an item
  // exists, so a refusal changes where the shared engine stands afterwards. The lambdas capture
  // nothing, which lets them convert to plain function pointers.
  const struct {
    const char* name;
    void (*spawn)(const D3DXVECTOR3&, int32_t);
    int64_t draws;
  } cases[] = {
      {"ball burst: lifetime and size per ball",
       [](const D3DXVECTOR3& at, int32_t pass) {
         hit_blocks::SpawnBallBurst(hit_blocks::BallBurstRow(ball_burst_t::ring), at, 0xFFFFFFFFu, 1, 0,
                                    pass);
       },
       16 * 2},
      {"streak ring: angle and length per streak",
       [](const D3DXVECTOR3& at, int32_t pass) {
         hit_blocks::SpawnStreakRing(hit_blocks::streak_plane_t::vertical, 5, 1, 1, 0, at, 0xFFFFFFFFu, 1,
                                     pass);
       },
       5 * 2},
      {"shard burst: angle, length and width per shard",
       [](const D3DXVECTOR3& at, int32_t pass) {
         hit_blocks::SpawnShardBurst({"hit2", 1, 1}, 4, 1, 0, at, 0xFFFFFFFFu, 1, 1, pass);
       },
       4 * 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    draw_counter_t draws;
    c.spawn(p, no_pass);
    EXPECT_EQ(draws.draws(), c.draws);
  }
  EXPECT_TRUE(trace.items().empty());
}

TEST_F(HitBlocks, CountsOfZeroOrLessMakeNothingAndDrawNothing) {
  draw_counter_t draws;
  // The last value is the smallest int. It is written as a subtraction because 2147483648 does not
  // fit an int, and it would expose a count that is negated or cast to unsigned.
  for (int n : {0, -1, -2147483647 - 1}) {
    SpawnHit2Primitives1(n, 1, 1, 0, p, 0xFFFFFFFFu, 1);
    SpawnHit2Primitives3(n, 1, 1, 0, p, 0xFFFFFFFFu, 1);
    SpawnBall03Primitives(n, 1, 0, p, 0xFFFFFFFFu, 1, 1);
  }
  // One counter spans all nine calls, so a draw in any of them fails here.
  EXPECT_EQ(draws.draws(), 0);
  EXPECT_TRUE(trace.items().empty());
}

TEST_F(HitBlocks, ACircleFlashShinesTwiceThenTrainsItsRings) {
  const int n = 3;
  const float k = 2.0f, s = 1.5f;
  draw_counter_t draws;
  SpawnCircleFlash(n, k, 0.2, p, 0xF0C85032u, s);
  EXPECT_EQ(draws.draws(), 0);
  const auto& items = trace.items();
  // Two shine balls of three items each come first, then two trains of n rings, twelve items in
  // all for n = 3.
  ASSERT_EQ(items.size(), 6u + 2u * n);
  // The first item of a shine ball is 0.6 times the ball's size, so items 0 and 3 show the two
  // sizes: 0.6 * 4.5 = 2.7 and 0.6 * 6 = 3.6. The factor k enters here but not in the ring sizes
  // below.
  EXPECT_FLOAT_EQ(items[0].params.size[0], 0.6f * 1.5f * s * k);
  EXPECT_FLOAT_EQ(items[3].params.size[0], 0.6f * 2.0f * s * k);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(items[static_cast<size_t>(i)].start_delay, 0.2);
  const struct {
    const char* texture;
    float size;
  } rings[] = {{"circle_11", 1.5f * s}, {"circle_30", 2.8f * s}};
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(testing::Message() << rings[r].texture << " " << i);
      // The trains lie one after the other: r = 1 and i = 2 gives index 11, the last item. The
      // delay depends on i alone, so both trains start at 0.2 and run side by side.
      const auto& item = items[static_cast<size_t>(6 + r * n + i)];
      EXPECT_EQ(picture(item), rings[r].texture);
      EXPECT_EQ(item.pass, 5);
      EXPECT_EQ(item.lifetime, 0.3);
      EXPECT_EQ(item.params.colour, 0x78C85032u);  // half the alpha
      EXPECT_EQ(item.size.a[0], rings[r].size);
      EXPECT_DOUBLE_EQ(item.start_delay, 0.2 + 0.05 * i);
    }
}

TEST_F(HitBlocks, SparksWidenTheirGlowsByStretch) {
  // m is the expected width factor for a stretch of k. A stretch of 2 widens the glows by only
  // 1.3, and one below 1 leaves the width alone while still shortening the glow.
  const struct { float k, m; } cases[] = {{2.0f, 1.3f}, {1.0f, 1.0f}, {0.5f, 1.0f}};
  const float s = 2.0f, angle = 0.7f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    trace.clear();
    draw_counter_t draws;
    SpawnHitSparks(p, 0x78DC4669u, s, angle, c.k, false, 0xC8DC4669u, 0.1);
    EXPECT_EQ(draws.draws(), 0);
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(picture(items[0]), "ball_03");
    EXPECT_EQ(items[0].params.colour, 0x78DC4669u);
    EXPECT_FLOAT_EQ(items[0].params.size[0], 0.3f * s * c.k);
    // The core thins to nothing as it lengthens: at k = 2 its width goes from 1.2 to 0 and its
    // length ends at 10, whatever k is.
    EXPECT_EQ(items[0].size.a[0], 0.0f);
    EXPECT_FLOAT_EQ(items[0].size.a[1], 5.0f * s);
    EXPECT_EQ(items[0].opacity.a[0], 0.1f);
    const struct {
      const char* texture;
      float size;
    } glows[] = {{"ball_02", 0.4f}, {"ball_02", 0.9f}, {"hit1", 1.2f}};
    for (int i = 0; i < 3; ++i) {
      const auto& glow = items[static_cast<size_t>(1 + i)];
      EXPECT_EQ(picture(glow), glows[i].texture);
      EXPECT_EQ(glow.params.colour, 0xC8DC4669u);
      EXPECT_EQ(glow.params.size[0], 0.0f);
      EXPECT_EQ(glow.params.rotation, angle);
      EXPECT_EQ(glow.size.ease, EaseSqrt);
      // The width takes m and the length takes k: the first glow at k = 2 ends 0.4 * 2 * 1.3 =
      // 1.04 wide and 1.6 long.
      EXPECT_FLOAT_EQ(glow.size.a[0], glows[i].size * s * c.m);
      EXPECT_FLOAT_EQ(glow.size.a[1], glows[i].size * s * c.k);
    }
    for (const auto& item : items) EXPECT_EQ(item.start_delay, 0.1);
  }
}

TEST_F(HitBlocks, ATailedSparkTrailsTwoStreaks) {
  const float s = 2.0f, k = 2.0f;
  SpawnHitSparks(p, 0x78DC4669u, s, 0.5f, k, true, 0xC8DC4669u, 0.1);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 6u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The tails come after the core and the three glows, hence the offset of 4.
    const auto& tail = items[static_cast<size_t>(4 + i)];
    EXPECT_EQ(picture(tail), "hit2");
    // The tails take the glow colour with its alpha halved, C8 to 64, not the core colour.
    EXPECT_EQ(tail.params.colour, 0x64DC4669u);
    EXPECT_EQ(tail.params.pivot[1], 2.5f + 0.5f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(tail.params.size[0], 0.2f * 3.0f * k);
    // The width shrinks to a third, from 1.2 to 0.4, while the length ends at 3. These figures
    // hold for s = 2 and k = 2.
    EXPECT_FLOAT_EQ(tail.size.a[0], 0.2f * 3.0f * k / 3.0f);
    EXPECT_FLOAT_EQ(tail.size.a[1], 3.0f);
    EXPECT_DOUBLE_EQ(tail.start_delay, 0.1 + 0.05 * i);
  }
}

TEST_F(HitBlocks, HitBallAndHitCircleSwellFromNothing) {
  SpawnHitBall(p, 0xFF102030u, 2.0f, 0.0);
  SpawnHitCircle(p, 0xFF102030u, 2.0f, 0.2);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 5u);
  // These are the glow factors 0.4, 0.9 and 1.2 of the sparks, times the size 2.
  const float ball_sizes[] = {0.8f, 1.8f, 2.4f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[static_cast<size_t>(i)].lifetime, 0.2);
    EXPECT_FLOAT_EQ(items[static_cast<size_t>(i)].size.a[1], ball_sizes[i]);
  }
  for (int i = 0; i < 2; ++i) {
    const auto& ring = items[static_cast<size_t>(3 + i)];
    EXPECT_EQ(picture(ring), "circle_11");
    // Halving an odd alpha rounds down: FF becomes 7F.
    EXPECT_EQ(ring.params.colour, 0x7F102030u);
    EXPECT_EQ(ring.lifetime, 0.4);
    EXPECT_EQ(ring.params.size[0], 0.0f);
    EXPECT_EQ(ring.size.a[0], 3.0f);
    EXPECT_EQ(ring.size.ease, EaseSqrt);
    EXPECT_DOUBLE_EQ(ring.start_delay, 0.2 + 0.05 * i);
  }
}

TEST_F(HitBlocks, EveryBlockDrawsWithoutDepthTestInPassFive) {
  SpawnShineBall(p, 0xFFFFFFu, 1, 0, 0.2, 0);
  SpawnBall03Ring(p, 0xFFFFFFFFu, 1, 0);
  SpawnBall03Fountain(p, 0xFFFFFFFFu, 1);
  SpawnHit2Primitives1(2, 1, 1, 0, p, 0xFFFFFFFFu, 1);
  SpawnHit2Primitives2(p, 0xFFFFFFFFu, 1, 1, 1, 0);
  SpawnCircleFlash(1, 1, 0, p, 0xFFFFFFFFu, 1);
  SpawnHitSparks(p, 0xFFFFFFFFu, 1, 0, 1, true, 0xFFFFFFFFu, 0);
  SpawnHitBall(p, 0xFFFFFFFFu, 1, 0);
  SpawnHitCircle(p, 0xFFFFFFFFu, 1, 0);
  // Comparing the count held in pass 5 with the whole trace shows that no item went to another
  // pass. The depth flag is then read from the live objects.
  const std::vector<CBillboard*> live = held(5);
  EXPECT_EQ(live.size(), trace.items().size());
  for (const CBillboard* item : live) EXPECT_EQ(item->depth_test, 0);
}

}  // namespace hit_blocks_test
