// The cluster bombs: their easings, the fuses each bomb lays (times and
// colours drawn fuse by fuse), the sparks of a fuse, the meteor's launch,
// impact and trail, the 33 meteors of the fire bomb, the ice bursts' closing
// sounds and ends, the particle burst's bounds and the bombs' ids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "../ice/ice_fixture.h"
#include "effect/catalogue/aria/aria.h"
#include "effect/catalogue/catalogue_bindings.h"
#include "effect/catalogue/cluster_bombs/fire_cluster_bomb.h"
#include "effect/catalogue/cluster_bombs/ice_cluster_bomb.h"
#include "effect/catalogue/explosion/explosion.h"
#include "effect/catalogue/particles/particle_burst.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_request.h"
#include "effect/lightning/effect_beam.h"
#include "effect/smoke/explode.h"
#include "support/effect_pictures.h"

namespace cluster_bombs_test {

using efEffect::CBriselBomb;
using efEffect::CBriselBombFire;
using efEffect::CCrushIce;
using efEffect::CTessilBomb;
using efEffect::CTessilBombFire;
using efEffect::CTessilBombMeteo;

// Each test builds an effect directly or through the factory, advances the fixture's frame clock,
// and then checks the live effects in the table, the traced items and the recorded sounds. A
// zero-length frame comes before the timed ones, so later steps add up to the effect's own time.
// Random values are checked against a replay that begins at the fixed seed, so the order of draws
// in a test has to match the order in the effect. Tests that loop over cases clear the effects
// first, and the sounds, trace or seed where the case depends on them.
constexpr float kPi = 3.14159265f;

class ClusterBombs : public ice_test::ice_fixture_t {
 protected:
  void SetUp() override {
    ice_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "bombs.pak",
                                                    {"ball_05", "stone_01", "beam_00", "explo_00"}));
  }
  // Runs frames of `step` until `seconds` have passed after a starting frame.
  void run_for(double seconds, double step) {
    frames.step(0.0);
    // The 1e-9 margin absorbs the rounding in the summed t. With 3.8 s in steps of 0.1 s the loop
    // is meant to run 38 times, and a sum landing just under 3.8 would otherwise add a 39th frame.
    for (double t = 0.0; t < seconds - 1e-9; t += step) frames.step(step);
  }
  std::vector<test_support::traced_item_t> sparks() { return showing("ball_02"); }
};

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(ClusterBombEasing, TheRampWaitsForAFifthAndTheSnapIsOverByThen) {
  const struct {
    double t;
    // The expected values fit (t − 0.2) / 0.3 for the ramp and the square root of t / 0.2 for the
    // snap, both held between 0 and 1. At 0.35 the ramp gives 0.15 / 0.3 = 0.5, and at 0.05 the
    // snap gives √0.25 = 0.5. Negative time and NaN must both give 0 rather than pass through.
    float ramp, snap;
  } cases[] = {{0.0, 0.0f, 0.0f}, {0.05, 0.0f, 0.5f}, {0.19, 0.0f, 0.9746794f}, {0.35, 0.5f, 1.0f},
               {0.5, 1.0f, 1.0f}, {0.9, 1.0f, 1.0f},  {-1.0, 0.0f, 0.0f},       {NAN, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    EXPECT_NEAR(EaseDelayedRamp(c.t), c.ramp, 1e-6f);
    EXPECT_NEAR(EaseSqrtFast(c.t), c.snap, 1e-6f);
  }
}

TEST_F(ClusterBombs, TheFireBombDrawsEveryFuseTimeOuterBeforeInnerAndRaisesOnlyTheCentre) {
  const D3DXVECTOR3 p(10, 1, -5);
  new CTessilBomb(p, 17.0f, 3.0);
  frames.step(0.0);
  // One step of 0.9 s is enough for the bomb to lay all its fuses and leave the table itself,
  // while the fuses stay to burn on their own times.
  frames.step(0.9);
  const auto fuses = in_table<CTessilBombFire>();
  ASSERT_EQ(fuses.size(), 33u);
  EXPECT_TRUE(in_table<CTessilBomb>().empty());
  // The replay begins at the seed however far the engine has already moved on, so it can be taken
  // after the frames have run.
  auto expected = replay();
  std::set<double> times;
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    const float a = static_cast<float>(i) * kPi / 8.0f;
    for (int ring = 0; ring < 2; ++ring) {
      // Fuses stand in the table in the order they were made, the outer then the inner one for
      // each of 16 angles, so angle 3 owns entries 6 and 7. The centre fuse follows at entry 32.
      const CTessilBombFire* fuse = fuses[static_cast<size_t>(2 * i + ring)];
      const float radius = ring == 0 ? 17.0f : 8.5f;
      ExpectNear(fuse->position, p + radius * D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a)));
      // The fuse time is a share of the bomb's 3.0 s: a draw of 0.5 gives (0.3 + 0.2) × 3 = 1.5 s.
      // Comparing as doubles needs the constant 0.39999999999999997 as written, since 0.4 could
      // differ in the last bits.
      EXPECT_DOUBLE_EQ(fuse->fuse_time, (0.3 + 0.39999999999999997 * expected.t()) * 3.0);
      EXPECT_EQ(fuse->loud, ring == 0 ? 1 : 0);
      EXPECT_EQ(fuse->raised, 0);
      EXPECT_FLOAT_EQ(fuse->size, 1.7f);
      times.insert(fuse->fuse_time);
    }
  }
  // 32 different times show that every ring fuse made its own draw, with none shared between the
  // two rings of an angle.
  EXPECT_EQ(times.size(), 32u);
  const CTessilBombFire* centre = fuses[32];
  ExpectNear(centre->position, p);
  EXPECT_EQ(centre->raised, 1);
  EXPECT_EQ(centre->loud, 1);
  // The centre takes no draw: its time is fixed at 0.8 × 3.0 = 2.4 s, and its size is 0.3 × 17 =
  // 5.1 against 0.1 × 17 = 1.7 for the ring fuses.
  EXPECT_DOUBLE_EQ(centre->fuse_time, 2.4);
  EXPECT_FLOAT_EQ(centre->size, 5.1f);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef063", "ef064", "ef077"}));
  // The opening ring shrinks from 6 r to r; the flare ring grows to 1.8 r.
  const auto rings = showing("s_ring0");
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_FLOAT_EQ(rings[0].params.size[0], 102.0f);
  EXPECT_FLOAT_EQ(rings[0].size.a[0], 17.0f);
  EXPECT_EQ(rings[0].size.ease, &EaseSqrtFast);
  EXPECT_EQ(rings[0].colour.ease, &EaseDelayedRamp);
  EXPECT_FLOAT_EQ(rings[1].size.a[0], 1.8f * 17.0f);
  EXPECT_DOUBLE_EQ(rings[1].lifetime, 0.7);
}

TEST_F(ClusterBombs, TheIceBombDrawsEachFuseColourThenTimeAndSchedulesSevenBursts) {
  const D3DXVECTOR3 p(0, 2, 0);
  new CBriselBomb(p, 17.0f, 3.0);
  frames.step(0.0);
  frames.step(0.9);
  const auto fuses = in_table<CBriselBombFire>();
  ASSERT_EQ(fuses.size(), 32u);
  auto expected = replay();
  std::set<uint32_t> colours;
  for (const CBriselBombFire* fuse : fuses) {
    // The lowest bit of one draw picks between two colours, and this draw comes before the one for
    // the time. Swapping the two lines would shift the stream and fail both checks.
    EXPECT_EQ(fuse->colour, (expected.w() & 1u) ? 0xC83232C8u : 0xC85032C8u);
    EXPECT_DOUBLE_EQ(fuse->fuse_time, (0.3 + 0.39999999999999997 * expected.t()) * 3.0);
    colours.insert(fuse->colour);
  }
  EXPECT_EQ(colours.size(), 2u);
  const auto bursts = in_table<CCrushIce>();
  ASSERT_EQ(bursts.size(), 7u);
  for (size_t j = 0; j < bursts.size(); ++j) {
    SCOPED_TRACE(j);
    const ice_burst_row_t& row = kIceBursts[j];
    const D3DXVECTOR3 v =
        row.centre ? D3DXVECTOR3(0, 0, 0) : D3DXVECTOR3(std::cos(row.angle), 0, std::sin(row.angle));
    // The burst stands on the side opposite to v, and its direction also contains −v, so it leans
    // up and away from the bomb. The centre row has v = 0, which puts it at p pointing straight
    // up.
    ExpectNear(bursts[j]->position, p - 8.5f * v);
    D3DXVECTOR3 d = D3DXVECTOR3(0, 2, 0) - v;
    D3DXVec3Normalize(&d, &d);
    ExpectNear(bursts[j]->direction, d);
    // A burst waits by starting with negative elapsed time, and its duration is shortened by the
    // same amount. A start of 0.1 gives −0.3 s elapsed and 2.7 s duration, so whatever its start
    // each burst ends 3.0 s after it was made.
    EXPECT_NEAR(bursts[j]->elapsed, -row.start * 3.0, 1e-12);
    EXPECT_NEAR(bursts[j]->duration, 3.0 - row.start * 3.0, 1e-12);
    EXPECT_FLOAT_EQ(bursts[j]->size, row.size_factor * 17.0f);
    // Only the last of the seven is marked as closing, so the closing sounds are heard once for
    // the whole bomb.
    EXPECT_EQ(bursts[j]->closing, j == 6 ? 1 : 0);
  }
  // Three rings close on the centre.
  const auto rings = showing("s_ring0");
  ASSERT_EQ(rings.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rings[i].position.ease, &EaseSqrtFast);
    EXPECT_FLOAT_EQ(rings[i].position.a[1], 2.1f);
    // Each of these rings starts 102 = 6 × 17 away from the centre, measured in the ground plane.
    EXPECT_NEAR(std::hypot(rings[i].params.position[0], rings[i].params.position[2]), 102.0f, 1e-3f);
  }
}

TEST_F(ClusterBombs, AFuseSparksPerTickUnlessRaisedAndTheIceFuseEndsAtItsTime) {
  const D3DXVECTOR3 p(1, 0, 1);
  const struct {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers and one table can
    // build different effect types.
    CEffect* (*make)(const D3DXVECTOR3&);
    size_t sparks;
    uint32_t colour;
  } cases[] = {
      {"fire",
       [](const D3DXVECTOR3& at) -> CEffect* { return new CTessilBombFire(at, false, true, 1.0, 2.0f); }, 4,
       0xC8C85032u},
      {"raised",
       [](const D3DXVECTOR3& at) -> CEffect* { return new CTessilBombFire(at, true, true, 1.0, 2.0f); }, 0,
       0},
      {"ice",
       [](const D3DXVECTOR3& at) -> CEffect* { return new CBriselBombFire(at, 0xC83232C8u, 1.0, 2.0f); }, 4,
       0xC83232C8u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    trace.clear();
    // Every case reseeds, because the sparks of the case before have used up draws while the
    // replay below starts from the seed again.
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
    CEffect* fuse = c.make(p);
    frames.step(0.0);
    // A single step of 0.21 s yields four sparks, so a long step has to make up for all the ticks
    // it covers instead of emitting just once.
    frames.step(0.21);
    const auto made = sparks();
    ASSERT_EQ(made.size(), c.sparks);
    auto expected = replay();
    for (size_t i = 0; i < made.size(); ++i) {
      // A draw of 0.5 gives (0.1 + 0.4) × 2.0 = 1.0 as the starting size, which then grows to 2.4
      // times that.
      const float s = (0.20000002f * expected.r() + 0.4f) * 2.0f;
      EXPECT_FLOAT_EQ(made[i].params.size[0], s);
      EXPECT_EQ(made[i].params.colour, c.colour);
      EXPECT_FLOAT_EQ(made[i].size.a[0], 2.4f * s);
      EXPECT_DOUBLE_EQ(made[i].lifetime, 0.7);
      // These five values are not checked here, but they must still be drawn, or the next spark's
      // size would be compared with the wrong number.
      for (int skip = 0; skip < 5; ++skip) expected.w();  // rotation, reach, angle, brake, rise
    }
    frames.step(0.7);
    EXPECT_TRUE(live(fuse));
    frames.step(0.1);  // 1.01 s: past its time
    EXPECT_FALSE(live(fuse));
  }
}

TEST_F(ClusterBombs, ALongStepOverTheFlashAndTheFuseTimeMakesFlashEmbersAndMeteorAtOnce) {
  CEffect* fuse = new CTessilBombFire(D3DXVECTOR3(0, 0, 0), false, true, 1.0, 1.0f);
  frames.step(0.0);
  // The step jumps past both the flash and the end of the fuse. Everything due in between must
  // appear within this one update, because the fuse is gone afterwards and gets no second chance.
  frames.step(1.2);
  EXPECT_FALSE(live(fuse));
  const auto flashes = showing("ball_03");
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_DOUBLE_EQ(flashes[0].lifetime, 1.0);
  EXPECT_FLOAT_EQ(flashes[0].params.size[0], 1.4f);
  EXPECT_EQ(showing("ball_05").size(), 4u);
  const auto meteors = in_table<CTessilBombMeteo>();
  ASSERT_EQ(meteors.size(), 1u);
  EXPECT_FLOAT_EQ(meteors[0]->size, 0.7f);
  EXPECT_FLOAT_EQ(meteors[0]->height, 30.0f);
}

TEST_F(ClusterBombs, AMeteorLandsAtItsFallTimeAsItsFlagsSayAndLivesUntilItsTrailHasFaded) {
  const struct {
    bool raised, loud;
    std::vector<std::string> launch, impact;
    bool explosion;
  } cases[] = {
      {false, true, {"ef933"}, {"ef060", "ef061"}, false},
      {false, false, {}, {}, false},
      {true, true, {"ef933"}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.raised << c.loud);
    ClearEffects();
    sounds.clear();
    trace.clear();
    auto* meteor = new CTessilBombMeteo(D3DXVECTOR3(0, 0, 0), c.raised, c.loud, 1.0, 1.0f, 30.0f);
    // The launch sound is checked before any frame has run, so it must come from the constructor.
    EXPECT_EQ(sounds.names(), c.launch);
    ASSERT_NE(meteor->trails[0], nullptr);
    // A trail begins where its meteor does: 30 up for a raised one, on the ground for the others.
    EXPECT_EQ(meteor->trails[0]->points[0].y, c.raised ? 30.0f : 0.0f);
    frames.step(0.0);
    for (int i = 0; i < 4; ++i) frames.step(0.11);
    // 0.44 s: a raised meteor shows nothing of its climb, and no flames
    // stream from either until the descent.
    EXPECT_EQ(meteor->trails[0]->point_count() == 1, c.raised);
    EXPECT_TRUE(showing("effect06").empty());
    // Five more steps bring the time to 0.99 s, just short of the fall time, so the flames of the
    // descent are visible while no impact has happened yet.
    for (int i = 0; i < 5; ++i) frames.step(0.11);
    EXPECT_FALSE(showing("effect06").empty());
    sounds.clear();
    EXPECT_TRUE(in_table<efEffect::CExplode>().empty());
    frames.step(0.02);  // 1.01 s: the impact
    EXPECT_EQ(sounds.names(), c.impact);
    // The raised flag decides the kind of impact: a raised meteor makes a CExplosion and plays
    // none of the recorded sounds itself, while one from the ground makes a CExplode and is heard
    // only if loud.
    EXPECT_EQ(in_table<efEffect::CExplosion>().size(), c.explosion ? 1u : 0u);
    EXPECT_EQ(in_table<efEffect::CExplode>().size(), c.explosion ? 0u : 1u);
    for (int i = 0; i < 7; ++i) frames.step(0.1);  // 1.71 s: past fall time + 0.6
    // At 1.71 s the meteor has outlived its fall time plus 0.6 s, yet it must stay in the table
    // because its trail is still fading.
    EXPECT_TRUE(live(meteor));
    for (int i = 0; i < 8; ++i) frames.step(0.1);  // 2.51 s: the trail has faded
    EXPECT_FALSE(live(meteor));
  }
}

TEST_F(ClusterBombs, TheFireBombLaunches33MeteorsOnlyTheCentreOneRaised) {
  new CTessilBomb(D3DXVECTOR3(0, 0, 0), 17.0f, 3.0);
  // The bomb has laid its fuses by 0.9 s and the centre one burns for 2.4 s, so 3.8 s leaves time
  // for its launch at 3.3 s at the latest. No meteor may have ended by then, or the count would
  // fall below 33.
  run_for(3.8, 0.1);
  const auto meteors = in_table<CTessilBombMeteo>();
  ASSERT_EQ(meteors.size(), 33u);
  int raised = 0;
  for (const CTessilBombMeteo* meteor : meteors) raised += meteor->raised;
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(in_table<CTessilBombFire>().empty());
}

TEST_F(ClusterBombs, OnlyAClosingIceBurstPlaysTheClosingSoundsByItsSizeAndEveryBurstEndsAtItsDuration) {
  const struct {
    bool closing;
    float size;
    std::vector<std::string> closing_sounds;
  } cases[] = {
      {true, 10.2f, {"ef095", "ef376", "ef806", "ef803"}},
      {true, 0.7f, {"ef095", "ef376", "ef806"}},
      {true, 0.5f, {"ef095", "ef376"}},
      {false, 10.2f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ClearEffects();
    sounds.clear();
    auto* burst = new CCrushIce(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), c.closing, 0.5, c.size);
    frames.step(0.0);
    frames.step(0.3);
    EXPECT_EQ(burst->bursts, 1);
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef376", "ef051"}));
    EXPECT_EQ(models().size(), 1u);
    // ef376 belongs to both the opening and the closing sounds, so the record is emptied here to
    // keep the two apart.
    sounds.clear();
    frames.step(0.1);
    EXPECT_TRUE(live(burst));
    // The steps add up to 0.55 s, past the 0.5 s duration; at 0.4 s the burst was still alive.
    frames.step(0.15);
    EXPECT_FALSE(live(burst));
    EXPECT_EQ(sounds.names(), c.closing_sounds);
  }
}

TEST_F(ClusterBombs, ABurstWhoseDurationPassedBeforeItsFirstTickBurstsOnceAndEndsThere) {
  for (bool closing : {true, false}) {
    SCOPED_TRACE(closing);
    ClearEffects();
    sounds.clear();
    auto* burst = new CCrushIce(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), closing, 0.005, 10.2f);
    frames.step(0.0);
    // The first timed step, 0.02 s, already exceeds the 0.005 s duration. The burst must still
    // show its model and play its sound before it ends, and must not repeat them to catch up.
    frames.step(0.02);
    EXPECT_FALSE(live(burst));
    EXPECT_EQ(in_table<CEffectModel>().size(), 1u);
    EXPECT_EQ(played("ef051"), 1u);
    EXPECT_EQ(played("ef095"), closing ? 1u : 0u);
  }
}

TEST_F(ClusterBombs, TimesThatAreNoNumberEndTheBombFusesAndBurstsInsteadOfKeepingThem) {
  const double nan = std::nan("");
  const struct {
    const char* name;
    CEffect* (*make)(double);
  } cases[] = {
      {"bomb", [](double t) -> CEffect* { return new CTessilBomb(D3DXVECTOR3(0, 0, 0), 17.0f, t); }},
      {"fire fuse",
       [](double t) -> CEffect* { return new CTessilBombFire(D3DXVECTOR3(0, 0, 0), false, true, t, 1.0f); }},
      {"ice fuse",
       [](double t) -> CEffect* { return new CBriselBombFire(D3DXVECTOR3(0, 0, 0), 0xC83232C8u, t, 1.0f); }},
      {"burst",
       [](double t) -> CEffect* {
         return new CCrushIce(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), true, t, 1.0f);
       }},
  };
  for (const auto& c : cases)
    for (double t : {nan, -1.0, std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << t);
      ClearEffects();
      CEffect* effect = c.make(t);
      frames.step(0.0);
      frames.step(0.02);
      EXPECT_FALSE(live(effect));
    }
}

TEST_F(ClusterBombs, AParticleBurstIsBoundedAndScattersWithinItsSpread) {
  const D3DXVECTOR3 c(5, 5, 5);
  const particle_burst_t look{"ball_05", 2.0f, 3.0f, 0.5f, 0xFFFFFFFFu, 5};
  // A negative count makes nothing, and the 1000 asked for below is cut to kMaxBurstParticles.
  SpawnParticleBurst(look, c, -3, true, 0.0);
  EXPECT_TRUE(showing("ball_05").empty());
  SpawnParticleBurst(look, c, 1000, true, 0.25);
  const auto made = showing("ball_05");
  ASSERT_EQ(made.size(), static_cast<size_t>(kMaxBurstParticles));
  for (const auto& item : made) {
    const float d = std::sqrt((item.params.position[0] - c.x) * (item.params.position[0] - c.x) +
                              (item.params.position[1] - c.y) * (item.params.position[1] - c.y) +
                              (item.params.position[2] - c.z) * (item.params.position[2] - c.z));
    // The distance runs from 0.2 to 1 times the look's 2.0, and the size below from 0.3 to 1.5
    // times its 0.5. The small margins only allow for float rounding.
    EXPECT_GE(d, 0.4f - 1e-4f);
    EXPECT_LE(d, 2.0f + 1e-4f);
    EXPECT_GE(item.params.size[0], 0.15f - 1e-6f);
    EXPECT_LE(item.params.size[0], 0.75f + 1e-6f);
    // The top byte is the alpha, which may drop from the look's 255 to no lower than 178.
    EXPECT_GE(item.params.colour >> 24, 178u);
    EXPECT_FLOAT_EQ(item.position.b[1], -6.0f);
    EXPECT_DOUBLE_EQ(item.start_delay, 0.25);
  }
}

TEST_F(ClusterBombs, BothBombIdsAreLiveAndOpenWithTheirChantCircle) {
  const struct {
    int32_t id;
    uint32_t aria;
  } cases[] = {{211, 0xFFC86432u}, {212, 0xFF6464C8u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    EffectRequest request;
    request.position[1] = 3.0f;
    const auto arias = create<efEffect::CAria>(request, c.id);
    ASSERT_EQ(arias.size(), 1u);
    EXPECT_EQ(arias[0]->colours.main, c.aria);
    // The bomb must exist together with its circle, before the test runs any frame. Id 211 makes
    // the CTessilBomb and 212 the CBriselBomb.
    EXPECT_EQ(c.id == 211 ? in_table<CTessilBomb>().size() : in_table<CBriselBomb>().size(), 1u);
  }
}

}  // namespace cluster_bombs_test
