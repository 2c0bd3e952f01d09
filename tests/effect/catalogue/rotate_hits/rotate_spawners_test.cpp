// The spawners around the rotating hit and the skill line: the strike's
// size rule, the dust grids, the rushing cones and the ids they serve.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/factory/effect_factory.h"
#include "rotate_fixture.h"

namespace rotate_spawners_test {

using efEffect::CKaspenSkill1;
using efEffect::CRotateHit;

// The spawners are compared by what they hand over: traced items, table effects, ring models and
// sounds. For the strike, a helper resets everything and reseeds the engine before spawning, so
// two runs draw the same numbers and any difference comes from the arguments alone. The grid and
// cone tests check places and delays by index, so they depend on the order of creation. The last
// test goes through the factory, where the id decides the size.
class RotateSpawners : public rotate_test::rotate_fixture_t {
 protected:
  // Everything one strike hands over, its effects and its sounds, from the
  // test's seed.
  struct strike_t {
    std::vector<test_support::traced_item_t> items;
    std::vector<float> widths;
    std::vector<std::string> sounds;
  };
  strike_t strike(bool cool, float s) {
    ClearEffects();
    trace.clear();
    sounds.clear();
    // Reseeding must come before the spawn; without it the second strike would continue the random
    // sequence and differ from the first.
    reseed();
    frames.step(0.1);  // the last run's sounds age out
    SpawnKaspenSkill1Strike(D3DXVECTOR3(3, 0, 4), cool, s);
    // The items and names are copied out, since the next strike clears both recorders.
    strike_t out{trace.items(), {}, sounds.names()};
    for (const CKaspenSkill1* line : in_table<CKaspenSkill1>()) out.widths.push_back(line->width);
    return out;
  }
};

TEST_F(RotateSpawners, TheStrikeAtSizeZeroBehavesAsAtSizeTwelve) {
  for (bool cool : {false, true}) {
    SCOPED_TRACE(cool);
    // The strikes run from left to right, so the trace still holds the one at size twelve when the
    // flash is looked up below.
    const strike_t zero = strike(cool, 0.0f), twelve = strike(cool, 12.0f);
    // Equal counts are asserted first because the loop indexes both lists with one counter.
    ASSERT_EQ(zero.items.size(), twelve.items.size());
    ASSERT_GT(zero.items.size(), 24u);
    for (size_t i = 0; i < zero.items.size(); ++i) {
      const auto &a = zero.items[i], &b = twelve.items[i];
      EXPECT_EQ(a.texture, b.texture) << i;
      EXPECT_EQ(a.lifetime, b.lifetime) << i;
      EXPECT_EQ(a.start_delay, b.start_delay) << i;
      // Comparing bytes demands identical values, with no tolerance, in every field of the
      // parameters at once.
      EXPECT_EQ(std::memcmp(&a.params, &b.params, sizeof a.params), 0) << i;
      EXPECT_EQ(std::memcmp(a.size.a, b.size.a, sizeof a.size.a), 0) << i;
      EXPECT_EQ(std::memcmp(a.position.a, b.position.a, sizeof a.position.a), 0) << i;
    }
    // The line's width is 80 at both sizes and for both values of cool.
    EXPECT_EQ(zero.widths, std::vector<float>{80.0f});
    EXPECT_EQ(zero.widths, twelve.widths);
    EXPECT_EQ(zero.sounds, twelve.sounds);
    // The white flash grows to 4 × 12.
    const auto flash = showing("circle_04");
    ASSERT_FALSE(flash.empty());
    EXPECT_EQ(flash.front().size.a[0], 48.0f);
  }
}

TEST_F(RotateSpawners, TheDustSquareLaysFortyEightBurstsAndEndsWithTheBlueHit) {
  const D3DXVECTOR3 p(1, 0, 1);
  SpawnDustSquareHit(p);
  const auto flares = showing("ball_05");
  ASSERT_EQ(flares.size(), 48u);
  // The first 32 bursts run from 0.04 s to 0.536 s. The other 16 start again from 0 and end at 0.3
  // s, so the two groups overlap in time.
  for (size_t i = 0; i < 32; ++i) EXPECT_NEAR(flares[i].start_delay, 0.016 * i + 0.04, 1e-12) << i;
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(flares[32 + i].start_delay, 0.02 * i, 1e-12) << i;
  // Less the centre (1, 0, 1), the offsets checked here are (10, 0, 0) and (-10, 0, -10) in the
  // first group and (-5, 0, -5) in the second, which therefore lies inside it.
  expect_vec(flares[0].params.position, D3DXVECTOR3(11, 0, 1));
  expect_vec(flares[6].params.position, D3DXVECTOR3(-9, 0, -9));
  expect_vec(flares[32 + 3].params.position, D3DXVECTOR3(-4, 0, -4));
  const auto hits = in_table<CRotateHit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->colour, 0xC86464C8u);
  EXPECT_EQ(hits[0]->size, 12.0f);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef060", "ef061", "ef073", "ef810"}));
}

TEST_F(RotateSpawners, ConesRushAlongTheirHeadingOneAfterAnother) {
  const D3DXVECTOR3 p(0, 1, 0);
  CRotateHit* hit = SpawnConeRushHit(p, 1.5707964f);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->size, 12.0f);
  const auto cones = models();  // the hit's two rings come after
  // Four cones and the hit's two rings make six; the cones are the first four.
  ASSERT_EQ(cones.size(), 6u);
  for (size_t i = 0; i < 4; ++i) {
    // A negative age serves as the delay: the fourth cone begins at -0.24 and has to wait that
    // long before its age reaches 0.
    EXPECT_NEAR(cones[i]->elapsed, -0.08 * i, 1e-12);
    expect_vec(cones[i]->base.position, D3DXVECTOR3(6, 1, 0));
    // A quarter turn heads along +x, so each cone runs from 6 to 18 units out at an unchanged
    // height of 1.
    expect_vec(cones[i]->channels.position.a, D3DXVECTOR3(18, 1, 0));
    expect_vec(cones[i]->axis, D3DXVECTOR3(1, 0, 0));
  }
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef073", "ef810", "ef703", "ef044"}));
  ClearEffects();

  SpawnThrustCones(p, D3DXVECTOR3(0, 0, 2), 0.0);
  // Called by itself, this spawner makes only its two cones, with no hit and so no rings, and the
  // second waits 0.1 s.
  ASSERT_EQ(models().size(), 2u);
  EXPECT_NEAR(models()[1]->elapsed, -0.1, 1e-12);
  expect_vec(models()[0]->base.position, D3DXVECTOR3(0, 1, 7.5f));
  ClearEffects();
  // A heading without length makes no cones.
  SpawnThrustCones(p, D3DXVECTOR3(0, 0, 0), 0.0);
  EXPECT_TRUE(models().empty());
}

TEST_F(RotateSpawners, TheIdsAreLiveAndMakeTheirHits) {
  for (int32_t id : {540, 541, 542, 543, 544, 545, 547, 548, 549, 552, 553, 580, 609, 610})
    EXPECT_TRUE(EffectIdLive(id)) << id;
  EffectRequest r;
  r.position[1] = 2;
  // The request's size is never set here, yet the hits measure 9, 12 or 15, so the size follows
  // from the id.
  const struct {
    int32_t id;
    float size;
  } hits[] = {{547, 9.0f}, {548, 15.0f}, {544, 15.0f}, {542, 12.0f}};
  for (const auto& h : hits) {
    const auto made = create<CRotateHit>(r, h.id);
    ASSERT_EQ(made.size(), 1u) << h.id;
    EXPECT_EQ(made[0]->size, h.size) << h.id;
    // Without this the next case would also find the hit just made and count two.
    ClearEffects();
  }
  const auto lines = create<CKaspenSkill1>(r, 609);
  ASSERT_EQ(lines.size(), 1u);
  // This id's line is 40 wide, half the width of the strike's line.
  EXPECT_EQ(lines[0]->width, 40.0f);
  EXPECT_EQ(lines[0]->colour, 0x78969632u);
}

}  // namespace rotate_spawners_test
