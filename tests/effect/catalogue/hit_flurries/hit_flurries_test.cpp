// The factory's streak sprays, where the hit trios land and what each
// flurry plays, and the ids that go live.
#include "effect/catalogue/hit_flurries/hit_flurries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../whirling_blow/whirl_fixture.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/catalogue/whirling_blow/whirling_blow.h"

namespace hit_flurries_test {

class HitFlurries : public whirl_test::whirl_fixture_t {};

TEST_F(HitFlurries, TheFactorysEightSpraysThrow128StreaksTowardMinusXOverSevenTenths) {
  // Both ids must give the same spray; 564 differs in one extra sound.
  for (const int32_t id : {491, 564}) {
    SCOPED_TRACE(id);
    effect_test::sound_recorder_t sounds;
    EffectRequest request;
    request.position[0] = 3.0f;
    request.position[1] = 1.0f;
    request.position[2] = -2.0f;
    request.size = 2.0f;
    fresh_request(request, id);
    const D3DXVECTOR3 p(3, 1, -2);
    const auto streaks = showing("hit2");
    // Eight sprays of sixteen streaks each.
    ASSERT_EQ(streaks.size(), 128u);
    std::set<int> waves;
    for (const auto& st : streaks) {
      EXPECT_EQ(start(st), p);
      const D3DXVECTOR3 flight = end(st) - p;
      EXPECT_LE(flight.x, 1e-5f);         // toward −x
      EXPECT_EQ(flight.z, 0.0f);          // in the plane facing z
      // The bounds combine two factors with the size 2: at least 1.2 * 1.5 * 2 = 3.6 and less than
      // 1.8 * 2.1 * 2 = 7.56.
      EXPECT_GE(D3DXVec3Length(&flight), 1.2f * 1.5f * 2.0f - 1e-4f);
      EXPECT_LT(D3DXVec3Length(&flight), 1.8f * 2.1f * 2.0f + 1e-4f);
      EXPECT_GE(st.start_delay, 0.0);
      EXPECT_LT(st.start_delay, 0.74);
      // Sorts each streak into its tenth of a second. The small addend keeps a delay such as 0.3
      // from falling into the tenth before it when the product rounds just below a whole number.
      waves.insert(static_cast<int>(std::floor(st.start_delay * 10.0 + 1e-9)));
    }
    EXPECT_EQ(waves, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(showing("circle_04").size(), 32u);
    std::vector<std::string> expected{"ef026"};
    if (id == 564) expected.push_back("ef300");
    EXPECT_EQ(sounds.names(), expected);
  }
}

// The shine balls' points: one a trio (of its sparks, shards and circle
// flash), rounded to a hundredth.
using point_set_t = std::set<std::tuple<int, int, int>>;

// Items that share a point fall together in the set, so the several shine items of one trio count
// once. Rounding to whole hundredths makes float positions comparable: 0.5 becomes 50.
point_set_t Points(const std::vector<test_support::traced_item_t>& items) {
  point_set_t points;
  for (const auto& item : items)
    points.emplace(static_cast<int>(std::lround(item.params.position[0] * 100)),
                   static_cast<int>(std::lround(item.params.position[1] * 100)),
                   static_cast<int>(std::lround(item.params.position[2] * 100)));
  return points;
}

TEST_F(HitFlurries, EachFlurryPutsItsTriosWhereItsRowSaysAndPlaysItsSounds) {
  using points_t = std::vector<std::tuple<int, int, int>>;
  // Size 2: trios of the ring and line are raised 0.5.
  const struct {
    // The points are in hundredths, so {500, 50, 0} stands for (5, 0.5, 0). An empty list demands
    // that no shine item appears at all. Their order does not matter, since both sides are
    // compared as sets, but the order of the sounds does.
    int32_t id;
    points_t points;
    size_t rotate_hits;
    std::vector<std::string> sounds;
  } cases[] = {
      {431, {{0, 0, 0}}, 0, {"ef014"}},
      {432, {}, 1, {"ef810", "ef061"}},
      {84,
       {{500, 50, 500}, {500, 50, 0}, {500, 50, -500}, {-500, 50, 500}, {-500, 50, 0}, {-500, 50, -500},
        {0, 50, 500}, {0, 50, -500}},
       1,
       {"ef810", "ef061", "ef014"}},
      {430, {{0, 50, 0}, {0, 50, 500}, {0, 50, -500}, {0, 50, 1000}, {0, 50, -1000}}, 1, {"ef014", "ef810", "ef061"}},
      {401,
       {{500, 0, 0}, {-500, 0, 0}, {0, 0, 500}, {0, 0, -500}, {500, 0, -500}, {-500, 0, 500}, {500, 0, 500},
        {-500, 0, -500}, {1000, 0, 0}, {-1000, 0, 0}, {0, 0, 1000}, {0, 0, -1000}},
       0,
       {"ef044", "sb001", "sb022", "ef703"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The recorder lives for one case only, so each starts with no names.
    effect_test::sound_recorder_t sounds;
    EffectRequest request;
    request.size = 2.0f;
    fresh_request(request, c.id);
    const point_set_t expected(c.points.begin(), c.points.end());
    EXPECT_EQ(Points(showing("shine_00")), expected);
    EXPECT_EQ(in_table<efEffect::CRotateHit>().size(), c.rotate_hits);
    auto names = sounds.names();
    // Only repeats next to each other are folded, so the order still counts and a sound that
    // returns after another one would show up twice.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(names, c.sounds);
  }
}

TEST_F(HitFlurries, TheWavesComeATenthApartAndTheHalfSizeBlowFollowsTheRing) {
  SpawnHitSparkWave(D3DXVECTOR3(0, 0, 0), 1.0f);
  std::set<double> delays;
  for (const auto& item : showing("shine_00")) delays.insert(item.start_delay);
  // The set keeps one entry for each distinct delay, which leaves three however many items share a
  // wave. The doubles are compared exactly.
  EXPECT_EQ(delays, (std::set<double>{0.0, 0.1, 0.2}));
  ClearEffects();
  ASSERT_TRUE(EffectIdLive(566));
  EffectRequest request;
  request.size = 4.0f;
  const auto blows = create<efEffect::CRotateBlow>(request, 566);
  ASSERT_EQ(blows.size(), 1u);
  // The request's size of 4 arrives as a ring size of 2.
  EXPECT_EQ(blows[0]->ring_size, 2.0f);
  EXPECT_EQ(in_table<efEffect::CRotateHit>().size(), 1u);
}

TEST_F(HitFlurries, ATriosSparkHasItsCoreInTheCoreColourAndItsTailsInTheMainColour) {
  // The tail column follows from halving the alpha of the main colour: C8 becomes 64 in the first
  // row, DC becomes 6E in the second.
  const struct {
    const char* name;
    void (*spawn)(const D3DXVECTOR3&, float);
    uint32_t core;
    uint32_t tail;  // the main colour, its alpha halved
  } cases[] = {
      {"flurry", SpawnHitFlurry, 0x8C5A5AE6u, 0x645A5AE6u},
      {"wave", SpawnHitSparkWave, 0xA0C85032u, 0x6EC85032u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    trace.clear();
    c.spawn(D3DXVECTOR3(0, 0, 0), 2.0f);
    const auto balls = showing("ball_03");
    ASSERT_FALSE(balls.empty());
    // The first ball made is the spark's core. Other items may also show this picture, so only
    // index 0 is checked.
    EXPECT_EQ(balls[0].params.colour, c.core);
    const auto tails = showing("hit2");
    // One tailed spark leaves two streaks, so fewer than two would mean that the tails were not
    // switched on.
    ASSERT_GE(tails.size(), 2u);
    for (const auto& tail : tails) EXPECT_EQ(tail.params.colour, c.tail);
  }
}

TEST_F(HitFlurries, TheHeartSwellsToThreeTimesItsSize) {
  ASSERT_TRUE(EffectIdLive(80));
  SpawnHeartFlash(D3DXVECTOR3(0, 0, 0), 2.0f);
  const auto hearts = showing("heart_01");
  ASSERT_EQ(hearts.size(), 1u);
  // The starting size is random: 0.8 up to 1.2 for a size of 2. The end size is therefore checked
  // against the value read back and not against a constant.
  const float h = hearts[0].params.size[0];
  EXPECT_GE(h, 0.8f);
  EXPECT_LT(h, 1.2f);
  EXPECT_EQ(hearts[0].size.a[0], 3.0f * h);
  EXPECT_LE(std::fabs(hearts[0].params.rotation), 0.2f);
  EXPECT_FALSE(showing("shine_00").empty());
}

}  // namespace hit_flurries_test
