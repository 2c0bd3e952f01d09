// The fixed hits: each id makes its blocks' items with their draws and
// sounds; the spark hits aim at parameter 2 as it is, in radians.
#include <gtest/gtest.h>

#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/recipes/item_builder.h"
#include "hits_fixture.h"

namespace fixed_hits_test {

class FixedHits : public hits_fixture::hits_fixture_t {};

TEST_F(FixedHits, EachIdMakesItsItemsDrawsAndSounds) {
  // Items: ball ring 16 + shine 3, fountain 16, streak ring 12, shards 12 or
  // n, shine ball 3, circle flash 6 + 2n, spark 4 (+ 2 with a tail). Draws: 4
  // a ball or streak, 7 a shard.
  const spawn_counts_t cases[] = {
      {505, 31, 112, {"sb005"}},  // burst, orange
      {506, 31, 112, {"sb005"}},  // burst, blue
      {160, 24, 64, {}},          // fountain, one-ring flash
      {12, 38, 112, {}},          // fountain, two-ring flash, upright streaks
      {161, 38, 112, {}},         // the same builder
      {162, 18, 84, {}},          // shards, two shine balls
      {163, 30, 132, {}},         // and upright streaks
      {18, 40, 132, {}},          // the same with the row's circle flash
      {606, 40, 132, {}},         // in blue
      {165, 34, 132, {}},         // shards, flash, upright streaks
      {166, 14, 56, {}},          // spark with tail, 8 shards
      {167, 26, 104, {}},         // and upright streaks
      {169, 22, 90, {}},          // pink: no tail, 6 shards
      {170, 10, 28, {}},          // blue: 4 shards
      {171, 26, 104, {}},         // blue: 8 shards and streaks
  };
  for (const auto& c : cases) expect_counts(c, request(c.id));
}

TEST_F(FixedHits, ColoursAndSizesFollowTheirRows) {
  const struct {
    fixed_hit_t hit;
    size_t index;  // an item of the hit
    uint32_t colour;
    float half_width;  // its record size, s = 2
  } cases[] = {
      {fixed_hit_t::burst_blue, 0, 0xC86464C8, -1},                          // a ball of the burst
      {fixed_hit_t::burst_blue, 16, 0xC8C86432, 2 * 0.6f},                   // its shine keeps its own colour
      {fixed_hit_t::fountain_ring, 16, 0xC8C86432, 2 * 1.4f * 1.5f * 0.6f},  // flash shine at 1.5 s k
      {fixed_hit_t::shard_shine, 12, 0xC8C86432, 3 * 0.6f},                  // shine at 1.5 s
      {fixed_hit_t::shard_shine, 15, 0xC8C86432, 4 * 0.6f},                  // and at 2 s
      {fixed_hit_t::shard_shine_streak_green, 0, 0xC864FA14, -1},
      {fixed_hit_t::shard_shine_streak_green, 12, 0xC864FA14, 3 * 0.6f},
      {fixed_hit_t::shard_shine_streak_green, 18, 0xF032C832, -1},
      {fixed_hit_t::spark_shard_streak_pink, 0, 0x78DC4669, 0.3f * 2 * 2},      // streak 0.3 s k
      {fixed_hit_t::spark_shard_streak_pink, 4, 0x8CC86496, -1},                // no tail: shards next
      {fixed_hit_t::spark_shard_blue, 4, HalfAlpha(0xC85A5AE6), 0.2f * 3 * 1},  // tail 0.2 s' k
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << FixedHitName(c.hit) << " item " << c.index);
    trace.clear();
    SpawnFixedHit(c.hit, D3DXVECTOR3(0, 1, 0), 2.0f, 0.0f);
    ASSERT_GT(trace.items().size(), c.index);
    const auto& item = trace.items()[c.index];
    EXPECT_EQ(item.params.colour, c.colour);
    if (c.half_width >= 0) {
      EXPECT_FLOAT_EQ(item.params.size[0], c.half_width);
    }
  }
}

TEST_F(FixedHits, SparkHitsAimAtParameterTwoInRadians) {
  for (int32_t id : {166, 167, 169, 170, 171}) {
    SCOPED_TRACE(id);
    trace.clear();
    EffectRequest q = request(id);
    q.parameter2 = effect_word_t::of_float(0.7f);
    q.facing[0] = -1.0f;  // not folded: the facing plays no part
    CreateEffect(q);
    ASSERT_GE(trace.items().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(trace.items()[i].params.rotation, 0.7f) << i;
  }
}

TEST_F(FixedHits, EveryHitHasItsFactoryName) {
  EXPECT_STREQ(FixedHitName(fixed_hit_t::burst_orange), "SpawnBurstHitOrange");
  EXPECT_STREQ(FixedHitName(fixed_hit_t::spark_shard_streak_blue), "SpawnSparkShardStreakHitBlue");
  EXPECT_STREQ(FixedHitName(fixed_hit_t::count), "");
  EXPECT_STREQ(RequestHitName(request_hit_t::splash_kind), "SpawnSplashHitKind");
  EXPECT_STREQ(RequestHitName(request_hit_t::ball_streak_kind2), "SpawnBallStreakHitKind2");
  // An out-of-range hit makes nothing.
  SpawnFixedHit(fixed_hit_t::count, D3DXVECTOR3(0, 0, 0), 1.0f);
  EffectRequest q = request(302);
  SpawnRequestHit(request_hit_t::count, q);
  EXPECT_TRUE(trace.items().empty());
}

}  // namespace fixed_hits_test
