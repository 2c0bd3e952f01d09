// The ice pillars: the marching ranks of CIce and their closing sounds, a
// late rank's shatter, the clusters, drops, rains and crystals, and the
// factory rows that make them.
#include "effect/catalogue/ice_pillars/ice_pillars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../glaciation/glaciation_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/tween/tweens.h"

namespace ice_pillars_test {

using efEffect::CGlaciation;
using efEffect::CIce;

class IcePillars : public glaciation_test::glaciation_fixture_t {};

TEST_F(IcePillars, ALongStepRaisesSeveralRanksButNeverMoreThanSix) {
  // Made directly instead of through a spawner, so the test steps the effect itself and must
  // delete it.
  auto* ice = new CIce(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), 0.5f);
  EXPECT_TRUE(advance(ice, 0.035));
  EXPECT_EQ(ice->ranks_made, 3u);
  EXPECT_EQ(models().size(), 9u);
  // The time would allow many more ranks, yet the count stops at six. The effect still reports
  // that it goes on, because it lasts until 0.8 s.
  EXPECT_TRUE(advance(ice, 0.5));
  EXPECT_EQ(ice->ranks_made, 6u);
  EXPECT_EQ(models().size(), 18u);
  // Rank n stands 5 n ahead along U, flanked 5 to either side along S.
  const auto spikes = models();
  // The third rank, three pillars in the order centre, +S, -S. With U along +x, S points along -z,
  // which is why the flank at -5 comes first.
  const float expected[3][2] = {{15.0f, 0.0f}, {15.0f, -5.0f}, {15.0f, 5.0f}};
  // The first six spikes belong to ranks one and two, so 6 + j picks out the third.
  for (int j = 0; j < 3; ++j) {
    EXPECT_FLOAT_EQ(spikes[6 + j]->base.position[0], expected[j][0]);
    EXPECT_FLOAT_EQ(spikes[6 + j]->base.position[2], expected[j][1]);
    // Each pillar lives until the effect's 0.8 s.
    EXPECT_NEAR(spikes[6 + j]->lifetime, 0.8 - 0.035, 1e-9);
    // The pillar starts with no width, and its scale channel leads to the full height of 24 × 0.5.
    EXPECT_EQ(spikes[6 + j]->base.scale[0], 0.0f);
    EXPECT_FLOAT_EQ(spikes[6 + j]->channels.scale.a[1], 12.0f);
  }
  delete ice;
}

TEST_F(IcePillars, TheRowsCloseWithTwoThreeOrFourSoundsBySize) {
  const struct {
    const char* name;
    // The three spawners share a signature, so one loop can drive them all.
    CIce* (*spawn)(const D3DXVECTOR3&, float);
    std::vector<std::string> closing;
  } cases[] = {{"small", SpawnIceSmall, {"ef095", "ef376"}},
               {"medium", SpawnIceMedium, {"ef095", "ef376", "ef806"}},
               {"large", SpawnIceLarge, {"ef095", "ef376", "ef806", "ef803"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    sounds.clear();
    CIce* ice = c.spawn(D3DXVECTOR3(0, 0, 0), 0.0f);
    ASSERT_NE(ice, nullptr);
    // Angle 0 points along +z.
    EXPECT_EQ(ice->direction, D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef376", "ef051"}));
    // Forgets the two opening sounds, so that the list at the end holds the closing ones alone.
    sounds.clear();
    // 0.8 s is first reached on the 27th step of 0.03 s.
    EXPECT_EQ(frames_until_gone(ice, 0.03), 27);
    EXPECT_EQ(sounds.names(), c.closing);
  }
}

TEST_F(IcePillars, ARankMadeAfterItsTimeShattersAtItsFirstUpdate) {
  auto* ice = new CIce(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), 0.9f);
  // The single step passes 0.8 s, so the update returns false although it has also just made all
  // eighteen spikes.
  EXPECT_FALSE(advance(ice, 1.0));  // every rank at once, and the close
  EXPECT_EQ(models().size(), 18u);
  // The life left is 0.8 - 1.0 s. A negative life must still lead to a shatter and not to a spike
  // that stays.
  for (const CEffectModel* spike : models()) EXPECT_NEAR(spike->lifetime, -0.2, 1e-9);
  // The spikes are effects of their own in the table and outlast the object that made them.
  delete ice;
  trace.clear();
  // A step of no length is enough, since the spikes are already past their end.
  frames.step(0.0);
  EXPECT_TRUE(models().empty());
  // Two afterimages per spike, each spike once (⌊17 × 0.9⌋ = 15 shards).
  EXPECT_EQ(showing("cross_00").size(), 36u);
}

TEST_F(IcePillars, AClusterRaisesItsFirstPillarsOfTheTableAndBoundsTheCount) {
  const struct {
    int32_t count;
    size_t pillars;
  } cases[] = {{5, 5}, {9, 9}, {40, 9}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    ClearEffects();
    SpawnIceCluster(D3DXVECTOR3(0, 0, 0), c.count, 6.0f, 0);
    EXPECT_EQ(models().size(), c.pillars);
  }
  ClearEffects();
  // u = 1, h = 7.8: pillar i at its offset, with its height factor.
  SpawnIceCluster(D3DXVECTOR3(1, 0, 0), 9, 6.0f, 0);
  const auto spikes = models();
  ASSERT_EQ(spikes.size(), 9u);
  // Places are fractions of h measured from the centre at x = 1: 3.9 is 0.5 × 7.8 and 6.24 is 0.8
  // × 7.8, so pillar 8 stands at 1 - 6.24 = -5.24. The heights are 24 times 1.3, 1 and 0.8.
  const struct {
    int i;
    float x, z, height;
  } rows[] = {{0, 1, 0, 31.2f}, {1, 4.9f, -3.9f, 24}, {5, 1, 6.24f, 19.2f}, {8, -5.24f, 0, 19.2f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.i);
    EXPECT_FLOAT_EQ(spikes[row.i]->base.position[0], row.x);
    EXPECT_FLOAT_EQ(spikes[row.i]->base.position[2], row.z);
    EXPECT_FLOAT_EQ(spikes[row.i]->channels.scale.a[1], row.height);
    // Each pillar ends 0.01 s before the one ahead of it in the table.
    EXPECT_NEAR(spikes[row.i]->lifetime, 0.8 - 0.01 * row.i, 1e-9);
    EXPECT_EQ(spikes[row.i]->end_data, 17u);
  }
}

TEST_F(IcePillars, ClustersAndDropsCloseWithTheSoundsOfTheirLevel) {
  const struct {
    const char* name;
    void (*spawn)(int32_t level);
    int32_t level;
    std::vector<std::string> sounds;
  } cases[] = {
      {"cluster 0",
       [](int32_t l) { SpawnIceCluster(D3DXVECTOR3(0, 0, 0), 5, 1.0f, l); },
       0,
       {"ef376", "ef051", "ef095", "ef376"}},
      {"cluster 2",
       [](int32_t l) { SpawnIceCluster(D3DXVECTOR3(0, 0, 0), 5, 1.0f, l); },
       2,
       {"ef376", "ef051", "ef095", "ef376", "ef806", "ef803"}},
      {"drop 1",
       [](int32_t l) { SpawnIceDrop(D3DXVECTOR3(0, 0, 0), 1.0f, l); },
       1,
       {"ef376", "ef051", "ef095", "ef376", "ef806"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    sounds.clear();
    c.spawn(c.level);
    // Three seconds outlast the longest life here, the 1.6 s of a drop's first spike, so every
    // closing sound has been played.
    frames.run(60, 0.05);
    EXPECT_EQ(sounds.names(), c.sounds);
  }
}

TEST_F(IcePillars, DropsFallFromAboveAndTheirFootWaitsForTheLanding) {
  const D3DXVECTOR3 p(1, 0, 2);
  effect_test::draw_counter_t draws;
  SpawnIceDrop(p, 6.0f, 0);
  // Per spike: place (two draws but the first), size, drop height (but the
  // first), rotation, the texture drift's two, then the foot's 2 × 8 + 5.
  EXPECT_EQ(draws.draws(), 5 * (1 + 1 + 2 + 16 + 5) + 4 * (2 + 1));
  const auto spikes = models();
  ASSERT_EQ(spikes.size(), 5u);
  // The base holds the start of the fall, 20 up, and the position channel its end on the ground at
  // x = 1.
  EXPECT_EQ(spikes[0]->base.position[1], 20.0f);
  EXPECT_EQ(spikes[0]->channels.position.func, TweenVec3);
  EXPECT_EQ(spikes[0]->channels.position.ease, EaseFallIn);
  EXPECT_EQ(spikes[0]->channels.position.a[0], 1.0f);
  EXPECT_EQ(spikes[0]->channels.position.a[1], 0.0f);
  EXPECT_EQ(spikes[0]->model.segments(), 5u);
  EXPECT_EQ(spikes[0]->align_to_axis, 0);
  for (int i = 0; i < 5; ++i) {
    // Later spikes have shorter lives, down to 1.2 s for the fifth.
    EXPECT_NEAR(spikes[i]->lifetime, 1.6 - 0.1 * i, 1e-9);
    EXPECT_GE(spikes[i]->base.position[1], 14.0f);
    if (i > 0) {
      // Even spikes fall on the +x side of the point and odd ones on the other. The first is left
      // out because it stands on the point itself.
      EXPECT_EQ(spikes[i]->base.position[0] > p.x, i % 2 == 0) << i;
    }
  }
  for (const auto& wind : showing("wind_00")) EXPECT_GT(wind.start_delay, 0.55);
  // Half of the shortest life, 1.2 s, is 0.6 s, which matches the halfway point at which
  // EaseFallIn reaches 1. No foot glow may start before that.
  for (const auto& glow : showing("ball_02")) EXPECT_GE(glow.start_delay, 0.6);
  EXPECT_EQ(EaseFallIn(0.25), 0.25f);
  EXPECT_EQ(EaseFallIn(0.5), 1.0f);
}

TEST_F(IcePillars, RainDropsTwentyFourAndAGlaciationAfterASecond) {
  SpawnIceRain(D3DXVECTOR3(0, 0, 0), 0.5f);
  // Each of the 24 drops brings five spikes.
  EXPECT_EQ(models().size(), 24u * 5u);
  const auto glaciations = in_table<CGlaciation>();
  ASSERT_EQ(glaciations.size(), 1u);
  // The negative elapsed is the wait: the glaciation starts one second after the rain is made.
  EXPECT_DOUBLE_EQ(glaciations[0]->elapsed, -1.0);
  EXPECT_FLOAT_EQ(glaciations[0]->size, 0.65f);
  // Only the level distance from the centre counts, since the spikes start high above the ground.
  for (const CEffectModel* spike : models())
    EXPECT_LE(std::hypot(spike->base.position[0], spike->base.position[2]), 9.0f + 1.6f);
}

TEST_F(IcePillars, CrystalsAreTwoFineDomesWithGlowsAndGlints) {
  effect_test::draw_counter_t draws;
  // Not the function of the same name in ice_crystals, which makes groups of nine; the namespace
  // keeps the two apart.
  ice_pillars::SpawnIceCrystals(D3DXVECTOR3(0, 0, 0), 2.0f);
  // Per crystal: rotation, two sizes; two glows and two glints of three
  // each, the glints one more for their size.
  EXPECT_EQ(draws.draws(), 2 * (3 + 2 * 3 + 2 * 4));
  const auto crystals = models();
  ASSERT_EQ(crystals.size(), 2u);
  for (const CEffectModel* crystal : crystals) {
    EXPECT_EQ(crystal->model.segments(), 5u);
    EXPECT_EQ(crystal->model.rows(), 5u);
    EXPECT_EQ(crystal->base.uv[2], 3.0f);
    EXPECT_EQ(crystal->channels.uv.func, TweenNone);
    EXPECT_EQ(crystal->end_data, 4u);
    EXPECT_DOUBLE_EQ(crystal->lifetime, 1.0);
  }
  EXPECT_EQ(showing("cross_01").size(), 4u);
  EXPECT_EQ(sounds.names().size(), 0u);
  // Runs 1.25 s, past the crystals' life of 1 s, so both the opening and the shatter sound have
  // come due; neither plays at the moment of making.
  frames.run(25, 0.05);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef051", "ef095"}));
}

TEST_F(IcePillars, TheFactoryRowsAreLive) {
  EffectRequest request;
  request.size = 1.0f;
  request.facing[0] = 1.5707964f;
  for (int32_t id : {336, 337, 338, 534, 535, 536, 649, 650, 651, 668}) EXPECT_TRUE(EffectIdLive(id)) << id;
  const auto rows = create<CIce>(request, 535);
  ASSERT_EQ(rows.size(), 1u);
  // The rows scale the request's size: at size 1, id 535 makes an effect of 0.7 and id 338 a
  // glaciation of 0.2.
  EXPECT_FLOAT_EQ(rows[0]->size, 0.7f);
  EXPECT_NEAR(rows[0]->direction.x, 1.0f, 1e-6f);
  // The side is the direction turned a quarter about the vertical. Its z is the exact negative of
  // the direction's x, so the comparison needs no tolerance.
  EXPECT_EQ(rows[0]->side.z, -rows[0]->direction.x);
  ClearEffects();
  const auto fifth = create<CGlaciation>(request, 338);
  ASSERT_EQ(fifth.size(), 1u);
  EXPECT_FLOAT_EQ(fifth[0]->size, 0.2f);
  // The tables are emptied before each id, so the counts belong to that id alone: nine pillars for
  // 337 and two crystals for 668.
  ClearEffects();
  request.effect_id = 337;
  DropEffectResult(CreateEffect(request));
  EXPECT_EQ(models().size(), 9u);
  ClearEffects();
  request.effect_id = 668;
  DropEffectResult(CreateEffect(request));
  EXPECT_EQ(models().size(), 2u);
}

}  // namespace ice_pillars_test
