// The one-shot spawners of the thrust family: spark streaks, the thrust,
// ice and flare hits of a request, the flare's marker, the body press, the
// rising pillars and the blood splashes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effect/catalogue/slash_hits/slash_hits.h"
#include "effect/factory/effect_request.h"
#include "effect/smoke/smoke.h"
#include "thrust_fixture.h"

namespace thrust_spawners_test {

using efEffect::CFlareBurst;
using efEffect::CHitThrust2;

// Calls the one-shot spawners and checks what a single call leaves behind: pictures in the spawn
// trace, effects and meshes in the table, and names in the sound recorder. Where a spawner uses
// random values, the test replays the seeded engine and recomputes them, so the draws here must
// follow the spawner's own order exactly, including those whose result is not checked. Spawners
// that return an unregistered flare leave it to the test to delete.
class ThrustSpawners : public thrust_test::thrust_fixture_t {
 protected:
  // Only the first facing component is set. Its meaning depends on the spawner: the thrust hits
  // use it as the x of a direction, the flare as a number of quarter turns. A negative start
  // becomes a delay.
  static EffectRequest request(const D3DXVECTOR3& p, float size, float facing, double start = 0.0) {
    EffectRequest r;
    r.position[0] = p.x;
    r.position[1] = p.y;
    r.position[2] = p.z;
    r.size = size;
    r.facing[0] = facing;
    r.start_time = start;
    return r;
  }
};

TEST_F(ThrustSpawners, SparkStreaksDrawInOrderAndKeepTheirAlphasIn160To239) {
  const float s = 2.0f;
  SpawnSparkStreaks(request(D3DXVECTOR3(0, 1, 0), s, 0));
  const auto sparks = showing("spark_ball");
  ASSERT_EQ(sparks.size(), 24u);
  auto engine = replay();
  for (const auto& spark : sparks) {
    // The draws for a streak run lifetime, height, angle, width, alpha, pivot end and delay.
    // Angle, width and pivot end are not compared, but leaving out their draws would put every
    // later value out of step.
    const double lifetime = 0.4 + 0.1 * engine.t();
    const float h = (1.6f + engine.r()) * 1.5f * 0.35f * s;
    engine.r();  // angle
    engine.r();  // width
    // The remainder lies in 0 to 79, so the alpha stays within 160 to 239.
    const uint32_t alpha = 160 + engine.w() % 80;
    engine.r();  // pivot end
    const double delay = 0.2 * engine.t();
    EXPECT_DOUBLE_EQ(spark.lifetime, lifetime);
    EXPECT_FLOAT_EQ(spark.size.a[1], h);
    // The shift binds tighter than the bitwise or, so the alpha fills the top byte over plain
    // white.
    EXPECT_EQ(spark.params.colour, alpha << 24 | 0xFFFFFFu);
    EXPECT_GE(spark.params.colour >> 24, 160u);
    EXPECT_LE(spark.params.colour >> 24, 239u);
    EXPECT_DOUBLE_EQ(spark.start_delay, delay);
  }
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef061", "sb006"}));
}

TEST_F(ThrustSpawners, ThrustHitsMakeHalfSizedThrustsAlongTheFacingValue) {
  // Both spawners share one signature and differ in the cool flag and the twelve shards; the 24
  // spark streaks come with either.
  const struct {
    const char* name;
    CHitThrust2* (*spawn)(const EffectRequest&);
    uint8_t cool;
    size_t shards;
  } cases[] = {{"thrust", SpawnThrustHit, 0, 0}, {"ice thrust", SpawnIceThrustHit, 1, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    CHitThrust2* thrust = c.spawn(request(D3DXVECTOR3(1, 2, 3), 3.0f, 0.5f));
    ASSERT_NE(thrust, nullptr);
    EXPECT_TRUE(live(thrust));
    EXPECT_EQ(thrust->size, 1.5f);
    EXPECT_EQ(thrust->cool, c.cool);
    // The facing value goes into x as it is, with no sine taken and no scaling to unit length, so
    // 0.5 yields a direction of length 0.5.
    EXPECT_EQ(thrust->direction, D3DXVECTOR3(0.5f, 0, 0));
    EXPECT_EQ(thrust->position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(showing("spark_ball").size(), 24u);
    EXPECT_EQ(showing("ice_01").size(), c.shards);
    ClearEffects();
  }
}

TEST_F(ThrustSpawners, IceShardsFlyOutAcrossTheViewAfterTheirDelay) {
  const D3DXVECTOR3 p(1, 0, 0);
  const float s = 2.0f;
  SpawnIceThrustHit(request(p, s, 0));
  const auto shards = showing("ice_01");
  ASSERT_EQ(shards.size(), 12u);
  // The replay starts at the seed, so the shards must be made before the streaks, which draw from
  // the same engine.
  auto engine = replay();
  for (const auto& shard : shards) {
    const float k = (0.1f + 0.1f * engine.r()) * s;
    const double lifetime = 0.4 + 0.1 * engine.t();
    const float rotation = 2 * std::numbers::pi_v<float> * engine.r();
    const float m = 0.8f + 0.4f * engine.r();
    const float theta = 2 * std::numbers::pi_v<float> * engine.r();
    const double delay = 0.2 * engine.t();
    EXPECT_FLOAT_EQ(shard.params.size[0], k);
    EXPECT_DOUBLE_EQ(shard.lifetime, lifetime);
    EXPECT_FLOAT_EQ(shard.params.rotation, rotation);
    // The shard travels to a point on a circle of radius s times m around the hit. Only x and y
    // change; the depth stays that of the request.
    EXPECT_NEAR(shard.position.a[0], p.x + s * m * std::sin(theta), 1e-4);
    EXPECT_NEAR(shard.position.a[1], p.y + s * m * std::cos(theta), 1e-4);
    EXPECT_EQ(shard.position.a[2], p.z);
    EXPECT_DOUBLE_EQ(shard.start_delay, delay);
  }
  const auto names = sounds.names();
  // Other parts of the hit may add sounds of their own, so only the first two names are pinned.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "ef703");
  EXPECT_EQ(names[1], "ef095");
}

TEST_F(ThrustSpawners, TheFlareSlashesByQuarterTurnsOfItsFacingValue) {
  const D3DXVECTOR3 p(0, 1, 0);
  const float s = 2.0f, d = 1.0f;
  // A plain slash is spawned first as the reference, turned by 90 for a facing value of 1.
  SpawnSlashHitMedium(p, s, 90.0f * d, 1.0f);
  // The items are copied, because the trace is cleared before the flare is spawned.
  const std::vector<test_support::traced_item_t> slash = trace.items();
  ASSERT_FALSE(slash.empty());
  ClearEffects();
  trace.clear();
  // Seeding again gives the flare the same draws as the reference slash. Without it the two sets
  // of pictures would differ by chance alone.
  effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);

  CFlareBurst* flare = SpawnFlareBurst(request(p, s, d));
  ASSERT_NE(flare, nullptr);
  const auto& items = trace.items();
  ASSERT_GT(items.size(), slash.size());
  // The slash must come first in the flare's trace, since items are compared by index and what
  // follows the slash is left to the checks below.
  for (size_t i = 0; i < slash.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].texture, slash[i].texture);
    EXPECT_FLOAT_EQ(items[i].params.rotation, slash[i].params.rotation);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(items[i].params.position[k], slash[i].params.position[k]);
  }
  // Then the sparks and a warm half-sized thrust.
  const auto thrusts = in_table<CHitThrust2>();
  ASSERT_EQ(thrusts.size(), 1u);
  EXPECT_EQ(thrusts[0]->cool, 0);
  EXPECT_EQ(thrusts[0]->size, 1.0f);
  // The flare is not in the effect table, so ClearEffects cannot be relied on to free it.
  delete flare;
}

TEST_F(ThrustSpawners, TheFlareMarkerLendsItsRectangleUntilItsLifeIsOver) {
  CFlareBurst* flare = SpawnFlareBurst(request(D3DXVECTOR3(1, 2, 3), 2.0f, 1.0f, -0.1));
  ASSERT_NE(flare, nullptr);
  EXPECT_FALSE(flare->registered());
  EXPECT_FALSE(live(flare));
  EXPECT_DOUBLE_EQ(flare->elapsed, -0.1);
  // Nothing else steps an unregistered marker, so the test calls its update directly.
  EXPECT_TRUE(flare->Update(0.3));
  std::vector<EffectBounds> bounds;
  flare->AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
  // Half-extents 2.8 by 2.4 about (1, 2), pivot −0.6 across.
  EXPECT_NEAR(bounds[0].left, 1 - 0.4f * 2.8f, 1e-4);
  // A pivot of −0.6 moves the rectangle's centre 0.6 half-widths to the right, from 1 to 2.68; the
  // edges then fall at −0.12 and 5.48.
  EXPECT_NEAR(bounds[0].right, 1 + 1.6f * 2.8f, 1e-4);
  EXPECT_NEAR(bounds[0].top, 2 + 2.4f, 1e-4);
  EXPECT_NEAR(bounds[0].bottom, 2 - 2.4f, 1e-4);
  EXPECT_FALSE(flare->Update(0.31));
  bounds.clear();
  flare->AddBounds(bounds);
  EXPECT_TRUE(bounds.empty());
  // Once over, the marker stays over, even for a step of no length.
  EXPECT_FALSE(flare->Update(0.0));
  delete flare;
}

TEST_F(ThrustSpawners, ThePressSpreadsARingAndStartsItsSmokeOnTheWay) {
  const D3DXVECTOR3 p(1, 0, 2);
  const float s = 2.0f;
  SpawnPressHit(p, s);
  const auto rings = models();
  ASSERT_EQ(rings.size(), 1u);
  // The ring is raised 0.3 above the given point.
  expect_vec(rings[0]->base.position, D3DXVECTOR3(1, 0.3f, 2));
  EXPECT_DOUBLE_EQ(rings[0]->lifetime, 0.7);
  EXPECT_EQ(rings[0]->base.first_colour, 0xA06464C8u);
  const auto smokes = in_table<efEffect::CSmoke>();
  ASSERT_EQ(smokes.size(), 1u);
  EXPECT_EQ(smokes[0]->position, D3DXVECTOR3(1, 3, 2));
  EXPECT_EQ(smokes[0]->end_radius, s);
  // The smoke begins 0.2 s into its own life, so it shows part grown at once.
  EXPECT_DOUBLE_EQ(smokes[0]->elapsed, 0.2);
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"sb006"}));
}

TEST_F(ThrustSpawners, PillarsRiseOneAfterAnotherTurningBothWays) {
  const D3DXVECTOR3 p(0, 2, 0);
  const float s = 1.0f;
  SpawnRisingPillars(request(p, s, 0));
  const auto pillars = showing("ball_02");
  ASSERT_EQ(pillars.size(), 20u);
  auto engine = replay();
  for (size_t j = 0; j < pillars.size(); ++j) {
    SCOPED_TRACE(j);
    const auto& pillar = pillars[j];
    // Each pillar is based on a size 0.05 larger than the one before, from 1 up to 1.95 for the
    // twentieth.
    const float b = s + 0.05f * static_cast<float>(j);
    EXPECT_DOUBLE_EQ(pillar.lifetime, 0.4 + 0.1 * engine.t());
    const float c = (0.9f + 0.2f * engine.r()) * b;
    EXPECT_FLOAT_EQ(pillar.params.size[0], 0.5f * c);
    EXPECT_EQ(pillar.params.size[1], 0.0f);
    // The height starts at 0 and grows to ten times the pillar's half size. With the pivot at −1
    // the foot stays at p.y − s, here 1, and the growth goes upwards.
    EXPECT_FLOAT_EQ(pillar.size.a[1], 5 * c);
    EXPECT_EQ(pillar.params.pivot[1], -1.0f);
    EXPECT_EQ(pillar.params.position[1], p.y - s);
    // Even pillars turn half a circle one way and odd ones the other.
    EXPECT_FLOAT_EQ(pillar.rotation.a[0], (j % 2 ? 1 : -1) * std::numbers::pi_v<float>);
    EXPECT_NEAR(pillar.start_delay, 0.05 * static_cast<double>(j), 1e-9);
  }
  const auto glows = showing("ball_03");
  ASSERT_EQ(glows.size(), 2u);
  EXPECT_FLOAT_EQ(glows[0].size.a[1], 5 * s);
  EXPECT_FLOAT_EQ(glows[1].size.a[1], 10 * s);
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef104"}));
}

TEST_F(ThrustSpawners, BloodDropsBurstFromABallAroundTheSplash) {
  const D3DXVECTOR3 p(0, 1, 0);
  // Expected lengths are given in q, a third of the size handed to the spawner.
  const float b = 3.0f, q = 1.0f;
  SpawnBloodSplash(p, b);
  const auto drops = showing("blood_00");
  ASSERT_EQ(drops.size(), 25u);
  auto engine = replay();
  for (size_t i = 0; i < 24; ++i) {
    SCOPED_TRACE(i);
    // The root spreads the distances outwards, up to 3.8 q. The two draws after it settle the
    // direction, which is not compared; only the distance from the centre is.
    const float rho = 3.8f * q * std::sqrt(engine.r());
    engine.r();
    engine.r();
    const float k = (0.5f + 0.5f * engine.r()) * q;
    const D3DXVECTOR3 at(drops[i].params.position[0], drops[i].params.position[1],
                         drops[i].params.position[2]);
    const D3DXVECTOR3 off = at - p;
    EXPECT_NEAR(D3DXVec3Length(&off), rho, 1e-4);
    EXPECT_FLOAT_EQ(drops[i].params.size[0], k);
    EXPECT_FLOAT_EQ(drops[i].size.a[0], 2 * k);
    // The drops follow one another from 0.28 s to 0.74 s.
    EXPECT_NEAR(drops[i].start_delay, 0.28 + 0.02 * static_cast<double>(i), 1e-9);
    EXPECT_EQ(drops[i].pass, 2);
  }
  // The twenty-fifth drop is a single large one that appears at once, ahead of the delayed burst.
  EXPECT_FLOAT_EQ(drops[24].params.size[0], 2.8f * q);
  EXPECT_FLOAT_EQ(drops[24].size.a[0], 5.6f * q);
  EXPECT_EQ(drops[24].start_delay, 0.0);
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef098", "sb022", "sb023"}));

  sounds.clear();
  SpawnBloodSplat(p, b);
  const auto splats = showing("blood_01");
  ASSERT_EQ(splats.size(), 1u);
  // The splat has the same size as the large drop of the splash, again from a third of 3.
  EXPECT_FLOAT_EQ(splats[0].params.size[0], 2.8f);
  EXPECT_FLOAT_EQ(splats[0].size.a[0], 5.6f);
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"se089"}));
}

}  // namespace thrust_spawners_test
