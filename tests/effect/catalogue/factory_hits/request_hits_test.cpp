// The hits read from the request: each id makes its blocks' items with their
// draws and then its sounds; the colour kind picks its table's row (others
// for kinds outside the rows) and the spark angle folds by the facing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/recipes/item_builder.h"
#include "hits_fixture.h"

namespace request_hits_test {

class RequestHits : public hits_fixture::hits_fixture_t {};

TEST_F(RequestHits, EachIdMakesItsItemsDrawsAndSoundsInOrder) {
  // Items: ball burst 16 + shine 3, streak ring 12, shard burst n, hit ball 3,
  // hit circle 2, spark 4 + tail 2, swipe spark 4. Draws: 4 a ball or
  // streak, 7 a shard.
  const spawn_counts_t cases[] = {
      {290, 19, 64, {"sb002"}},            // splash
      {294, 19, 64, {"sb002"}},            // the same builder
      {295, 31, 112, {"sb002", "sb005"}},  // splash, flat streaks
      {296, 33, 112, {"sb002", "sb006"}},  // splash, flat streaks, two circles
      {373, 14, 48, {"sc015"}},            // white streaks, two circles
      {291, 4, 0, {"sb024"}},              // swipe spark
      {292, 14, 56, {"sb020"}},            // spark with tail, 8 shards
      {293, 26, 104, {"sb021"}},           // and upright streaks
      {297, 10, 56, {"sb024"}},            // shards, hit circle
      {298, 13, 56, {"sb024", "sb023"}},   // hit ball, shards, circle
      {299, 25, 104, {"sb021", "sb023"}},  // and upright streaks
      {300, 13, 56, {"sb024"}},            // small hit ball
      {301, 13, 56, {"sb024", "sb023"}},   // hit ball
      {302, 25, 104, {"sb021", "sb023"}},  // hit ball, shards, streaks, circle
  };
  for (const auto& c : cases) {
    EffectRequest q = request(c.id);
    q.parameter2 = effect_word_t::of_float(1.0f);
    q.parameter3 = effect_word_t::of_float(1.0f);
    expect_counts(c, q);
    for (const auto& item : trace.items()) {
      EXPECT_EQ(item.pass, 5);
      EXPECT_EQ(item.params.position[0], 1.0f);
      EXPECT_EQ(item.params.position[2], 3.0f);
    }
  }
}

TEST_F(RequestHits, KindRowsPickTheirColours) {
  // Per kind: the first table's shard, ring, ball and streak primitive, the
  // second table's ring and ball, the splash particle and shine and the glow.
  const struct {
    int32_t kind;
    uint32_t shard, ring, ball, streak;
    uint32_t ring2, ball2;
    uint32_t particle, shine, glow;
  } cases[] = {
      {1, 0xB4C83232, 0x78C83232, 0xDCC85032, 0xF0C83232, 0xFFC83232, 0xDCC85032, 0xC8C85032, 0xC85032,
       0xC83232},
      {2, 0xB43232C8, 0x783232C8, 0xC86464C8, 0xF03232C8, 0xFF3232C8, 0xC86464C8, 0xC86464C8, 0x6464C8,
       0x3232C8},
      {3, 0x7864F064, 0x5A64F064, 0xC832C832, 0xF064F064, 0xC864F064, 0xC832C832, 0xC832C832, 0x32C832,
       0x145014},
      {4, 0x64969632, 0x5A969632, 0xC8C86432, 0xF0969632, 0xC8969632, 0xC8C86432, 0xC8969632, 0x969632,
       0x969632},
      {5, 0xA0643296, 0x6E643296, 0xDCC86496, 0xF0643296, 0xDC643296, 0xDCC86496, 0xC8643296, 0xC86496,
       0x28143C},
      {6, 0x6EC86432, 0x64C86432, 0xDC502814, 0xF0502814, 0xDCC86432, 0x8C502814, 0xC8C86432, 0xC86432,
       0xC86432},
      {0, 0x8CC86432, 0x506464C8, 0xDCC85032, 0xF0C85032, 0xC8C86432, 0xDCC85032, 0xC8C86432, 0xC86432,
       0xC85032},
      {7, 0x8CC86432, 0x506464C8, 0xDCC85032, 0xF0C85032, 0xC8C86432, 0xDCC85032, 0xC8C86432, 0xC86432,
       0xC85032},
      {-1, 0x8CC86432, 0x506464C8, 0xDCC85032, 0xF0C85032, 0xC8C86432, 0xDCC85032, 0xC8C86432, 0xC86432,
       0xC85032},
  };
  const auto made = [&](int32_t id, int32_t kind) {
    trace.clear();
    EffectRequest q = request(id);
    q.parameter2 = effect_word_t::of_float(static_cast<float>(kind));
    CreateEffect(q);
    return trace.items();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Hit ball (3), shards (8), upright streaks (12), hit circle (2).
    const auto table1 = made(302, c.kind);
    ASSERT_EQ(table1.size(), 25u);
    EXPECT_EQ(table1[0].params.colour, c.ball);
    EXPECT_EQ(table1[3].params.colour, c.shard);
    EXPECT_EQ(table1[11].params.colour, c.streak);
    EXPECT_EQ(table1[23].params.colour, HalfAlpha(c.ring));
    const auto table2 = made(299, c.kind);
    ASSERT_EQ(table2.size(), 25u);
    EXPECT_EQ(table2[0].params.colour, c.ball2);
    EXPECT_EQ(table2[23].params.colour, HalfAlpha(c.ring2));
    // Balls in the particle colour, then the shine ball from the shine's
    // colour part to the glow.
    const auto splash = made(290, c.kind);
    ASSERT_EQ(splash.size(), 19u);
    EXPECT_EQ(splash[0].params.colour, c.particle);
    EXPECT_EQ(splash[16].params.colour, 0xC8000000u | c.shine);
    float glow[4];
    UnpackColor(c.glow, glow);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(splash[16].colour.a[i], glow[i]) << i;
    EXPECT_EQ(GlowColorForKind(c.kind), c.glow);
  }
}

TEST_F(RequestHits, SwipeKindsComeFromParameterThreeTruncated) {
  const struct {
    float parameter3;
    uint32_t streak, glow, shard, streak_primitive;
  } cases[] = {
      {3.0f, 0x7864F064, 0xC864F064, 0x8C32C832, 0xF064F064},
      {6.9f, 0x6EC86432, 0xDCC86432, 0x8C502814, 0xF0502814},   // 6.9 is 6
      {-0.5f, 0x8C6464C8, 0xC86464C8, 0xB43232C8, 0xC86464C8},  // 0: other
      {std::numeric_limits<float>::quiet_NaN(), 0x8C6464C8, 0xC86464C8, 0xB43232C8, 0xC86464C8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter3);
    trace.clear();
    EffectRequest q = request(293);
    q.parameter3 = effect_word_t::of_float(c.parameter3);
    CreateEffect(q);
    // Spark (streak, three glows, two tails), shards, upright streaks.
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), 26u);
    EXPECT_EQ(items[0].params.colour, c.streak);
    EXPECT_EQ(items[1].params.colour, c.glow);
    EXPECT_EQ(items[4].params.colour, HalfAlpha(c.glow));
    EXPECT_EQ(items[6].params.colour, c.shard);
    EXPECT_EQ(items[14].params.colour, c.streak_primitive);
  }
}

TEST_F(RequestHits, TheRequestAngleFoldsByItsSignAndTheFacing) {
  const struct {
    float degrees, facing, expected;
  } cases[] = {
      {-30, -1, 30},  // 360 − (−30 + 360)
      {-30, 1, 330}, {30, -1, 330}, {30, 1, 30}, {0, -0.5f, 360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " facing " << c.facing);
    EffectRequest q = request(292);
    q.parameter2 = effect_word_t::of_float(c.degrees);
    q.facing[0] = c.facing;
    EXPECT_FLOAT_EQ(RequestAngle(q), c.expected * 0.017453292f);
    // The spark of id 292 and the swipe spark of id 291 lie along it.
    for (int32_t id : {292, 291}) {
      trace.clear();
      q.effect_id = id;
      CreateEffect(q);
      ASSERT_FALSE(trace.items().empty());
      EXPECT_FLOAT_EQ(trace.items()[0].params.rotation, c.expected * 0.017453292f) << id;
    }
  }
}

TEST_F(RequestHits, TheSwipeSparkRunsAlongItsAngle) {
  provide_pictures({"ball_03", "ball_02", "hit1", "hit2"});
  EffectRequest q = request(291, 2.0f);
  q.parameter2 = effect_word_t::of_float(90.0f);
  q.parameter3 = effect_word_t::of_float(2.0f);
  CreateEffect(q);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 4u);
  const char* textures[] = {"ball_03", "ball_02", "hit1", "hit2"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NE(items[i].texture.find(textures[i]), std::string::npos) << i;
    EXPECT_EQ(items[i].lifetime, 0.2);
  }
  EXPECT_EQ(items[0].params.colour, 0xB43232C8u);
  EXPECT_EQ(items[1].params.colour, 0xFF3232C8u);
  // The streak thins to nothing while it stretches to 5 s.
  EXPECT_FLOAT_EQ(items[0].params.size[0], 0.5f);
  EXPECT_EQ(items[0].size.a[0], 0.0f);
  EXPECT_FLOAT_EQ(items[0].size.a[1], 10.0f);
  EXPECT_FLOAT_EQ(items[2].size.a[0], 2.4f);
  // The long streak flies 4 s along (sin a, cos a, 0).
  EXPECT_FLOAT_EQ(items[3].position.a[0], 1.0f + 8.0f);
  EXPECT_NEAR(items[3].position.a[1], 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(items[3].size.a[1], 3.0f);
}

}  // namespace request_hits_test
