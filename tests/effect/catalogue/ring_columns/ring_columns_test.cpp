// The turning ring columns, their rising motes, the three column spawners and
// the spark fountain.
#include "effect/catalogue/ring_columns/ring_columns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../fire_storm/storm_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace ring_columns_test {

// These tests spawn a column, mote or fountain, then compare the items the fixture's trace
// recorded with values worked out here. Where a value is random, replay() supplies the engine's
// draws again, so the order of the r(), t() and w() calls is part of what is checked. Tests that
// loop over cases clear the effects and the trace before each spawn, because counts are taken over
// the whole trace. The last test reaches the same spawners through effect ids and a request.
class RingColumns : public storm_test::storm_fixture_t {};

TEST_F(RingColumns, RingIStandsAtITenthsOfTheHeightAndAppearsFromTheBottomUp) {
  const D3DXVECTOR3 p(1.0f, 2.0f, 3.0f);
  SpawnTurningRingColumn(p, "s_ring0", 1.5f, 9.0f);
  ASSERT_EQ(trace.items().size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const auto& ring = trace.items()[static_cast<size_t>(i)];
    EXPECT_EQ(ring.class_name, "CPrimitive");
    EXPECT_EQ(picture(ring), "s_ring0");
    EXPECT_EQ(ring.pass, 5);
    EXPECT_EQ(ring.lifetime, 1.4);
    // At height 9 the step is 0.9, so ring 9 stands at 2 + 8.1 = 10.1, just under the top at 11.
    EXPECT_FLOAT_EQ(ring.params.position[1], 2.0f + 0.9f * static_cast<float>(i));
    EXPECT_EQ(ring.params.position[0], 1.0f);
    EXPECT_EQ(ring.params.size[0], 1.5f);
    EXPECT_EQ(ring.params.colour, 0x502828C8u);
    EXPECT_FLOAT_EQ(ring.params.rotation, 0.06f * static_cast<float>(i));
    // The start angle and the target angle shift together by 0.06 per ring, so every ring turns
    // through the same 0.4 radians, and neighbours stay offset as they turn.
    EXPECT_FLOAT_EQ(ring.rotation.a[0], 0.06f * static_cast<float>(i) + 0.4f);
    // The delay grows with the index, which is what makes the column build upwards: ring 0 starts
    // at once, ring 9 after 0.54 s.
    EXPECT_DOUBLE_EQ(ring.start_delay, 0.06 * i);
    EXPECT_EQ(ring.opacity.a[0], 0.1f);
    EXPECT_EQ(ring.opacity.b[0], 0.7f);
    // None reaches the full height.
    EXPECT_LT(ring.params.position[1], 2.0f + 9.0f);
  }
}

TEST_F(RingColumns, AMoteRisesFromAFifthOfTheHeightInsideTheColumnAsTheDrawsSay) {
  const D3DXVECTOR3 p(0.0f, 1.0f, 0.0f);
  SpawnRisingMote(p, 2.0f, 9.0f, 0.5f, 0.25);
  ASSERT_EQ(trace.items().size(), 1u);
  const auto& mote = trace.items()[0];
  auto replay = this->replay();
  // Each replay call uses up one draw. The lifetime comes first, then the radius factor, the
  // radius, the angle and last the rise; moving one of these statements would pair the wrong draws
  // with the fields.
  EXPECT_DOUBLE_EQ(mote.lifetime, 0.8 + 0.4 * replay.t());
  const float k = 0.2f * replay.r() + 1.0f;
  // The square root spreads the motes evenly over the disc instead of crowding them at the centre.
  // With k between 1 and 1.2, a mote starts at most 2.4 from the axis of this column of radius 2.
  const float radius = k * 2.0f * std::sqrt(replay.r());
  const float theta = 6.2831855f * replay.r();
  EXPECT_FLOAT_EQ(mote.params.position[0], radius * std::cos(theta));
  EXPECT_FLOAT_EQ(mote.params.position[2], radius * std::sin(theta));
  EXPECT_FLOAT_EQ(mote.params.position[1], 1.0f + 9.0f / 5.0f);
  EXPECT_EQ(picture(mote), "ball_02");
  EXPECT_EQ(mote.size.a[0], 0.5f);
  EXPECT_EQ(mote.size.a[1], 2.0f);
  // The climb is 0.8 to 1.6 times the height, added to the starting level: from 2.8 a mote ends
  // between 10.0 and 17.2, so it can leave the top of the column.
  EXPECT_FLOAT_EQ(mote.position.a[1], 1.0f + 9.0f / 5.0f + (0.8f * replay.r() + 0.8f) * 9.0f);
  EXPECT_EQ(mote.position.a[0], mote.params.position[0]);
  EXPECT_EQ(mote.start_delay, 0.25);
}

TEST_F(RingColumns, TheSpawnersMakeTheirColumnsMotesAndSounds) {
  const struct {
    void (*spawn)(const D3DXVECTOR3&, float);
    // A column has ten rings, so the circle's 50 small rings are five columns and its 10 large
    // ones a single column.
    size_t small_rings, large_rings, motes;
    std::vector<std::string> sounds;
  } cases[] = {
      {SpawnRingColumnMotes, 10, 0, 10, {"ef805", "ef071", "ef108"}},
      {SpawnRingColumnMotes2, 10, 0, 20, {"ef805", "ef071", "ef108"}},
      {SpawnRingColumnCircle, 50, 10, 30, {"ef805", "ef071", "ef108", "ef107"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.motes);
    ClearEffects();  // and the claims of the last case's sounds
    trace.clear();
    // A new recorder for each case starts with an empty list. It has to exist before the spawn, or
    // the sounds played there would be missed.
    effect_test::sound_recorder_t sounds;
    c.spawn(D3DXVECTOR3(0, 0, 0), 2.0f);
    EXPECT_EQ(traced("s_ring0"), c.small_rings);
    EXPECT_EQ(traced("circle_04"), c.large_rings);
    EXPECT_EQ(traced("ball_02"), c.motes);
    EXPECT_EQ(sounds.names(), c.sounds);
    // The motes come 0.05 s apart, as many at each delay.
    size_t at_last_delay = 0;
    // Ten delays run from 0 to 0.45 s, so counting the last one shows how many motes share a
    // delay: 1, 2 or 3 for 10, 20 or 30 motes. The tolerance absorbs rounding in the computed
    // delay.
    for (const auto& item : trace.items())
      if (picture(item) == "ball_02") at_last_delay += std::fabs(item.start_delay - 0.45) < 1e-9;
    EXPECT_EQ(at_last_delay, c.motes / 10);
  }
}

TEST_F(RingColumns, TheCircleSetsFiveSmallColumnsRoundTheLargeOne) {
  SpawnRingColumnCircle(D3DXVECTOR3(0, 0, 0), 5.0f);
  // These point at entries of the trace, so nothing may be spawned or cleared until the checks
  // below are done.
  std::vector<const test_support::traced_item_t*> bottoms;
  for (const auto& item : trace.items())
    if (item.params.position[1] == 0.0f && item.class_name == "CPrimitive") bottoms.push_back(&item);
  ASSERT_EQ(bottoms.size(), 6u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // The step is a fifth of a full turn. Column 0 has sine 0 and cosine 1, so it stands on +z at
    // (0, 3), and the others follow towards +x.
    const float a = static_cast<float>(i) * 1.2566371f;
    EXPECT_FLOAT_EQ(bottoms[static_cast<size_t>(i)]->params.position[0], 3.0f * std::sin(a));
    EXPECT_FLOAT_EQ(bottoms[static_cast<size_t>(i)]->params.position[2], 3.0f * std::cos(a));
    EXPECT_FLOAT_EQ(bottoms[static_cast<size_t>(i)]->params.size[0], 2.0f);
  }
  // The large column is made after the five small ones, hence index 5.
  EXPECT_EQ(picture(*bottoms[5]), "circle_04");
  EXPECT_EQ(bottoms[5]->params.size[0], 5.0f);
}

TEST_F(RingColumns, TheFountainMakesASwirlPerTenthOfItsDurationAndTwentySparks) {
  const struct {
    double duration;
    // The count is the number of whole tenths: 0.55 gives 5 and 0.05 gives none. A negative or NaN
    // duration must also give none rather than a huge count from the conversion.
    size_t swirls;
  } cases[] = {{0.05, 0}, {0.55, 5}, {1.0, 10}, {-1.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    ClearEffects();  // and the claims of the last case's sounds
    trace.clear();
    effect_test::sound_recorder_t sounds;
    SpawnPurpleFountain(D3DXVECTOR3(0, 0, 0), 2.0f, c.duration);
    ASSERT_EQ(traced("wind_00"), c.swirls);
    size_t sparks = 0, swirl = 0;
    for (const auto& item : trace.items()) {
      if (picture(item) == "wind_00") {
        // The counter advances only on swirls, so the delays are checked in order of creation: 0,
        // 0.1, 0.2 s and so on.
        EXPECT_DOUBLE_EQ(item.start_delay, 0.1 * static_cast<double>(swirl++));
        EXPECT_EQ(item.lifetime, 0.8);
      } else if (item.class_name == "CBillboard") {
        ++sparks;
        const uint32_t alpha = item.params.colour >> 24;
        EXPECT_GE(alpha, 140u);
        EXPECT_LE(alpha, 254u);
        EXPECT_EQ(item.params.colour & 0xFFFFFFu, 0x6464C8u);
        EXPECT_GE(item.lifetime, 0.6);
        EXPECT_LT(item.lifetime, 0.9);
        EXPECT_EQ(item.position.func, TweenBallistic);
        EXPECT_EQ(item.position.b[1], -30.0f);
      }
    }
    // The sparks do not depend on the duration; even the cases without a swirl make all twenty.
    EXPECT_EQ(sparks, 20u);
    EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef600"});
  }
}

TEST_F(RingColumns, AFountainSparkDrawsItsSizeColourLifeThenItsFlight) {
  // A duration of 0 makes no swirls, so item 0 is a spark and the replay begins with its draws.
  SpawnPurpleFountain(D3DXVECTOR3(0, 0, 0), 4.0f, 0.0);
  ASSERT_EQ(trace.items().size(), 20u);
  const auto& spark = trace.items()[0];
  auto replay = this->replay();
  // One draw serves both width and height, which keeps the spark square, between 0.1 and 0.5.
  const float a_size = 0.4f * replay.r() + 0.1f;
  EXPECT_EQ(spark.params.size[0], a_size);
  EXPECT_EQ(spark.params.size[1], a_size);
  // The remainder is 0 to 114, so alpha runs from 140 to 254 and the sum never overflows its byte
  // when shifted.
  EXPECT_EQ(spark.params.colour, (140u + replay.w() % 115u) << 24 | 0x6464C8u);
  EXPECT_DOUBLE_EQ(spark.lifetime, 0.6 + 0.3 * replay.t());
  const float v = 5.0f - 4.0f * replay.r();
  const float a = 6.2831855f * replay.r();
  const float b = 6.2831855f * replay.r();
  // At size 4 this factor lies between 0.5 and 1. It scales only the two horizontal parts of the
  // flight, not the rise.
  const float m = (replay.r() + 1.0f) * 4.0f / 8.0f;
  // The added lift is 7.5 to 15 here, while v * sin(a) is never below -5, so the rise is at least
  // 2.5 and every spark sets off upwards.
  const float rise = v * std::sin(a) + (15.0f * replay.r() + 15.0f) * 4.0f / 8.0f;
  EXPECT_FLOAT_EQ(spark.position.a[0], v * std::cos(b) * std::cos(a) * m);
  EXPECT_FLOAT_EQ(spark.position.a[1], rise);
  EXPECT_FLOAT_EQ(spark.position.a[2], v * std::sin(b) * std::cos(a) * m);
  EXPECT_EQ(spark.opacity.a[0], 0.0f);
  EXPECT_EQ(spark.opacity.b[0], 0.7f);
}

TEST_F(RingColumns, TheirIdsAreLiveAndTheFountainReadsItsDurationFromTheSecondParameter) {
  for (int32_t id : {234, 235, 247, 262, 236, 263, 377, 280}) EXPECT_TRUE(EffectIdLive(id)) << id;
  EffectRequest request;
  request.effect_id = 280;
  request.size = 2.0f;
  // The parameter is an untyped word, so the duration is stored in it as a float.
  request.parameter2 = effect_word_t::of_float(0.55f);
  DropEffectResult(CreateEffect(request));
  EXPECT_EQ(traced("wind_00"), 5u);
  trace.clear();
  request.effect_id = 236;
  DropEffectResult(CreateEffect(request));
  // Ten large rings show that this id builds the circle of columns; the other two column spawners
  // make none.
  EXPECT_EQ(traced("circle_04"), 10u);
}

}  // namespace ring_columns_test
