// The small smoke effects and the default smoke cloud: the cloud's cadence
// (opacity, density, several ticks in one step), its spread, the factory's
// default for unknown ids, the flame bursts' sounds by size, the small
// explosion's puff size, the puff and column, and the live rows.
#include "effect/catalogue/smoke_puffs/smoke_puffs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/base/effect_table.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/smoke_puffs/smoke_test.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/smoke/explode.h"
#include "effect/smoke/smoke.h"

namespace smoke_puffs_test {

using efEffect::CSmokeTest;

// Drives the default smoke cloud by hand, one step at a time, and runs the spawners of the small
// effects to see what they leave behind. The cloud tests go through cloud(), which replaces the
// single cloud the fixture owns, and advance(), which moves its clock and reports the clouds
// emitted in that step alone. The spawner tests read the effect table, the sounds or the trace
// instead. Where one test runs several cases, the table is cleared or the cloud replaced first, so
// nothing of an earlier case is counted.
class SmokePuffs : public fire_test::fire_fixture_t {
 protected:
  void TearDown() override {
    // The fixture owns the cloud, so it is deleted here, before the base teardown takes down the
    // environment it was made in.
    delete held;
    held = nullptr;
    fire_fixture_t::TearDown();
  }
  // Only one cloud is held at a time: a pointer returned by an earlier call dangles after the next
  // one.
  CSmokeTest* cloud(double density, float size) {
    delete held;
    held = new CSmokeTest(kAt, density, size);
    return held;
  }
  // Elapsed first, then the update, as the table runs a started effect;
  // how many smoke clouds (three "smoke_00" each) the update made.
  size_t advance(double step) {
    // Without this, the puffs of earlier steps would be counted again.
    trace.clear();
    held->elapsed += step;
    EXPECT_TRUE(held->Update(step));
    const size_t puffs = traced("smoke_00");
    EXPECT_EQ(puffs % 3, 0u);
    return puffs / 3;
  }

  inline static const D3DXVECTOR3 kAt{1.0f, 2.0f, 3.0f};
  static D3DXVECTOR3 vec(const float* v) { return D3DXVECTOR3(v[0], v[1], v[2]); }
  CSmokeTest* held = nullptr;
};

// The interval is 0.06 s divided by the density. At density 1 the clock reads 0.05, 0.07 and 0.13,
// passing nothing, then 0.06, then 0.12. At density 2 the multiples are of 0.03, so the last step
// passes both 0.09 and 0.12.
TEST_F(SmokePuffs, TheCloudEmitsOncePerIntervalOverDensity) {
  const struct {
    double density;
    std::vector<double> steps;
    std::vector<size_t> clouds;
  } cases[] = {
      {1.0, {0.05, 0.02, 0.06}, {0, 1, 1}},
      {2.0, {0.05, 0.02, 0.06}, {1, 1, 2}},
      // One step over several multiples emits each of them.
      {1.0, {0.2}, {3}},
      {1.0, {0.0, 0.0}, {0, 0}},
      // Bad densities emit nothing and keep running.
      {0.0, {1.0}, {0}},
      {-1.0, {1.0}, {0}},
      {NAN, {1.0}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.density);
    cloud(c.density, 1.0f);
    for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(advance(c.steps[i]), c.clouds[i]) << i;
  }
}

TEST_F(SmokePuffs, DensityTwoHalvesTheCloudsLifetimes) {
  for (double density : {1.0, 2.0}) {
    SCOPED_TRACE(density);
    cloud(density, 1.0f);
    // One interval at either density, so a single cloud is emitted: 0.06 s at density 1, 0.03 s at
    // density 2. The lifetimes then run from 0.8 to 1.2 s and from 0.4 to 0.6 s.
    ASSERT_EQ(advance(0.06 / density), 1u);
    for (const auto& item : showing("smoke_00")) {
      EXPECT_GE(item.lifetime, 0.8 / density - 1e-6);
      EXPECT_LT(item.lifetime, 1.2 / density + 1e-6);
    }
  }
}

TEST_F(SmokePuffs, OpacityZeroKeepsTimeAndResumesAtTheNextMultiple) {
  CSmokeTest* c = cloud(1.0, 1.0f);
  c->SetVisible(0);
  // The step passes 0.06 and 0.12, but a cloud at opacity zero emits at neither. They are not made
  // up for once it is visible again.
  EXPECT_EQ(advance(0.13), 0u);
  EXPECT_DOUBLE_EQ(c->elapsed, 0.13);
  c->SetVisible(255);
  EXPECT_EQ(advance(0.04), 0u);  // 0.17: no multiple passed
  EXPECT_EQ(advance(0.02), 1u);  // 0.19 passes 0.18
}

TEST_F(SmokePuffs, TheCloudsAlphaIsScaledByTheOpacity) {
  CSmokeTest* c = cloud(1.0, 1.0f);
  c->SetColor(0xC8102030u);
  c->SetVisible(51);
  ASSERT_EQ(advance(0.06), 1u);
  const auto puffs = showing("smoke_00");
  ASSERT_FALSE(puffs.empty());
  // The cloud's own alpha scaling starts from 0xC8 × 51 / 255 = 40.
  for (const auto& p : puffs) {
    EXPECT_EQ(p.params.colour & 0x00FFFFFFu, 0x00102030u);
    EXPECT_LE(p.params.colour >> 24, 40u);
  }
}

// At size 1/3 the start, 3 × 1/3, is already 1, so both bounds meet there. At size 2 the distance
// from the centre lies between 1 and 6.
TEST_F(SmokePuffs, TheSpreadRunsFromThreeTimesTheSizeTowardOne) {
  const struct {
    float size, low, high;
  } cases[] = {{1.0f / 3.0f, 1.0f, 1.0f}, {2.0f, 1.0f, 6.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    cloud(1.0, c.size);
    ASSERT_EQ(advance(0.3), 5u);
    for (const auto& p : showing("smoke_00")) {
      const D3DXVECTOR3 d = vec(p.params.position) - kAt;
      const float g = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      EXPECT_GE(g, c.low - 1e-4f);
      EXPECT_LE(g, c.high + 1e-4f);
    }
  }
}

TEST_F(SmokePuffs, AnIdWithoutARowYieldsTheCloudAtTheRequestsPlace) {
  // Zero, a negative id and one far too large are covered as well. 106 is also in the last test's
  // list of live ids, so a live id can still yield this cloud.
  for (int32_t id : {0, -4, 106, 696, 100000}) {
    SCOPED_TRACE(id);
    EffectRequest q;
    q.effect_id = id;
    q.position[0] = 4.0f;
    q.position[1] = 5.0f;
    q.position[2] = 6.0f;
    q.size = 2.5f;
    CEffect* e = CreateEffect(q);
    auto* smoke = dynamic_cast<CSmokeTest*>(e);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->position, D3DXVECTOR3(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(smoke->scale, 2.5f);
    EXPECT_DOUBLE_EQ(smoke->density, 1.0);
    EXPECT_EQ(smoke->colour, 0x80808080u);
    EXPECT_EQ(smoke->visible, 255);
    EXPECT_FALSE(smoke->registered());
    // Endless: a caller keeping nothing has it deleted (the leak check
    // of the sanitizer build sees it go).
    EXPECT_TRUE(smoke->endless);
    EXPECT_TRUE(smoke->Update(0.1));
    // The result is in no table, so it has to be handed back here; neither pointer may be used
    // afterwards.
    DropEffectResult(e);
  }
}

// Sizes of 5 and 7 each add a sound, and the limit itself counts. NaN fails every comparison, so
// it gets the basic pair alone. Row 2 lies past the two bursts and makes neither sound nor fire.
TEST_F(SmokePuffs, FlameBurstSoundsGrowWithTheSize) {
  const struct {
    int32_t row;
    float size;
    std::vector<std::string> sounds;
  } cases[] = {
      {0, 4.9f, {"ef063", "ef064"}},
      {0, 5.0f, {"ef063", "ef064", "ef704"}},
      {0, 7.0f, {"ef063", "ef064", "ef704", "ef703"}},
      {1, 7.0f, {"ef064", "ef228", "ef704", "ef703"}},
      {1, NAN, {"ef064", "ef228"}},
      {2, 7.0f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " " << c.size);
    ClearEffects();
    sounds.clear();
    SpawnFlameBurstOf(c.row, kAt, c.size);
    EXPECT_EQ(sounds.names(), c.sounds);
    const auto fires = in_table<efEffect::CFire>();
    ASSERT_EQ(fires.size(), c.row < 2 ? 1u : 0u);
    // Stops before fires[0] when no fire was made, and skips the NaN size, since NaN never equals
    // itself.
    if (fires.empty() || !std::isfinite(c.size)) continue;
    const efEffect::CFire& f = *fires[0];
    // The fire's measures scale from a size of 6: size 7 gives r = 1.1667, so a flame size of
    // 0.525 and a spread of 10.5.
    const float r = c.size / 6.0f;
    EXPECT_EQ(f.smoke_colour, kFlameBursts.rows[c.row].smoke_colour);
    EXPECT_EQ(f.flame_colour, kFlameBursts.rows[c.row].flame_colour);
    EXPECT_FLOAT_EQ(f.flame_size, 0.45f * r);
    EXPECT_FLOAT_EQ(f.flame_spread, 9.0f * r);
    EXPECT_EQ(f.flame_limit, 13);
    EXPECT_EQ(f.pass_flag, 1);
    EXPECT_DOUBLE_EQ(f.flame_interval, 0.035);
    EXPECT_DOUBLE_EQ(f.flame_lifetime, 1.4);
    EXPECT_FLOAT_EQ(f.smoke_size, 3.0f * r);
    EXPECT_FLOAT_EQ(f.ring_size, 3.0f * r);
  }
}

// The puff size is 0.3 × size with a floor of 1.3: size 2 would give 0.6 and is raised, size 10
// gives 3.
TEST_F(SmokePuffs, TheSmallExplosionsPuffsAreAtLeastOnePointThree) {
  const struct {
    float size, piece;
  } cases[] = {{2.0f, 1.3f}, {10.0f, 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ClearEffects();
    SpawnExplodeSmall(kAt, c.size);
    const auto explodes = in_table<efEffect::CExplode>();
    ASSERT_EQ(explodes.size(), 1u);
    const efEffect::CExplode& x = *explodes[0];
    EXPECT_FLOAT_EQ(x.piece_size, c.piece);
    EXPECT_FLOAT_EQ(x.end_radius, c.size);
    EXPECT_FLOAT_EQ(x.start_radius, 0.0f);
    EXPECT_EQ(x.solid, 1);
    EXPECT_EQ(x.colour, 0x8CC85032u);
    EXPECT_EQ(x.mask, 1u);
    EXPECT_EQ(x.depth, 0);
    EXPECT_DOUBLE_EQ(x.duration, 0.5);
  }
}

TEST_F(SmokePuffs, ThePuffPutsItsSecondPuffBesideTheFirst) {
  const float size = 2.0f;
  CBillboard* second = SpawnSmokePuff(kAt, size);
  ASSERT_NE(second, nullptr);
  const auto puffs = showing("smoke");
  ASSERT_EQ(puffs.size(), 2u);
  const D3DXVECTOR3 centre = kAt + D3DXVECTOR3(0.0f, 0.5f, 0.0f);
  EXPECT_EQ(vec(puffs[0].params.position), centre);
  const D3DXVECTOR3 d = vec(puffs[1].params.position) - centre;
  EXPECT_FLOAT_EQ(d.y, 0.0f);
  // Measured on the ground plane only, as both puffs share a height. For size 2 the second lies
  // 1.0 to 1.4 away.
  const float reach = std::hypot(d.x, d.z);
  EXPECT_GE(reach, 0.5f * size - 1e-4f);
  EXPECT_LE(reach, 0.7f * size + 1e-4f);
  // The second is the smaller: (0.4 + 0.2 r) of a size 0.5-0.7 × size.
  EXPECT_LT(puffs[1].params.size[0], 0.6f * 0.7f * size + 1e-4f);
}

TEST_F(SmokePuffs, TheColumnRunsOnlyItsLastFifthOfASecond) {
  efEffect::CSmoke* smoke = SpawnSmoke(kAt, 4.0f);
  ASSERT_NE(smoke, nullptr);
  EXPECT_TRUE(smoke->registered());
  // The clock starts at 0.4 rather than 0, so the column is entered part way through its run.
  EXPECT_DOUBLE_EQ(smoke->elapsed, 0.4);
  EXPECT_EQ(smoke->position, kAt + D3DXVECTOR3(0.0f, 1.0f, 0.0f));
  EXPECT_FLOAT_EQ(smoke->end_radius, 4.0f);
  EXPECT_FLOAT_EQ(smoke->scale, 1.0f);
  EXPECT_FLOAT_EQ(smoke->start_radius, 0.0f);
  EXPECT_EQ(smoke->has_drift, 0);
  EXPECT_EQ(smoke->colour, 0xA0F0F0F0u);
}

TEST_F(SmokePuffs, TheirRowsAreLive) {
  for (int32_t id : {1, 2, 3, 60, 106, 108, 109, 215}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

}  // namespace smoke_puffs_test
