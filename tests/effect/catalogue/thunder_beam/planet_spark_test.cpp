// The planet thunder spark: one new beam per step at 10° steps up to four,
// the blast at 1.4 s once (however the steps round), the end at 3.2 s on a
// long step, and the factory's unregistered spark at the camera target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beam_fixture.h"
#include "effect/catalogue/thunder_beam/thunder_beam.h"
#include "effect/factory/effect_factory.h"
#include "effect/smoke/explode.h"

namespace planet_spark_test {

using efEffect::CPlanetThunderSpark;
using efEffect::CThunderBeam;
using efEffect::CThunderBomb;

// Drives a spark by hand with advance(), which adds to elapsed and calls Update on that one
// effect. The beams, bombs and explosions it spawns are therefore not stepped themselves, and
// table counts add up over a test instead of dropping as children expire. The spark comes
// unregistered from its constructor and from the factory, and held() registers it the way a holder
// would. The last test steps whole frames instead, to see the table remove the spark.
class PlanetSpark : public beam_test::beam_fixture_t {
 protected:
  // A spark registered as the holder of the returned effect would.
  CPlanetThunderSpark* held(double start = 0.0) {
    auto* spark = new CPlanetThunderSpark(D3DXVECTOR3(1, 2, 3), 7, start);
    EXPECT_FALSE(spark->registered());
    spark->Register(kRegisterFreeSlot);
    return spark;
  }
  static size_t beams() { return in_table<CThunderBeam>().size(); }
  size_t played(const char* name) {
    size_t n = 0;
    // The comparison yields 0 or 1, so the sum is the number of recorded plays with that name.
    for (const auto& s : sounds.names()) n += s == name;
    return n;
  }
};

TEST_F(PlanetSpark, StartsOneBeamAtMakingAndAtMostOneMorePerStep) {
  effect_test::draw_counter_t draws;
  auto* spark = held();
  EXPECT_EQ(draws.draws(), 0);
  EXPECT_EQ(beams(), 1u);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef075", "ef077b", "ef940"}));
  // Elapsed runs through 0.5, 1.0, 1.05, 1.25, 1.45 and 1.65. The step to 1.05 adds nothing, so
  // the fourth beam falls due after that and by 1.25; the last two steps show that four is the
  // limit.
  const struct {
    double step;
    size_t beams;
  } steps[] = {{0.5, 2}, {0.5, 3}, {0.05, 3}, {0.2, 4}, {0.2, 4}, {0.2, 4}};
  for (const auto& s : steps) {
    EXPECT_TRUE(advance(spark, s.step));
    EXPECT_EQ(beams(), s.beams) << "at " << spark->elapsed;
  }
  const auto made = beams();
  const auto all = in_table<CThunderBeam>();
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    // The expected angle is 10° in radians times the beam's index: 0, 10, 20 and 30°.
    EXPECT_NEAR(all[i]->start_angle, 0.17453292f * static_cast<float>(i), 1e-6f);
    EXPECT_EQ(all[i]->centre, D3DXVECTOR3(1, 2, 3));
    EXPECT_DOUBLE_EQ(all[i]->duration, 1.2);
    EXPECT_FLOAT_EQ(all[i]->half_width, 0.4f);
    EXPECT_FLOAT_EQ(all[i]->radius, 20.0f);
    EXPECT_EQ(all[i]->variant, 0);
    EXPECT_EQ(all[i]->plain_bolts, 0);
  }
  EXPECT_EQ(made, 4u);
}

TEST_F(PlanetSpark, TheBlastGoesOffOnceAtOnePointFourAndTheEndComesAtThreePointTwo) {
  // Steps of 1.0 pass 1.4 at index 1 (elapsed 2.0) and 3.2 at index 3 (4.0). A single step of 3.5
  // passes both marks, so it must still blast while returning false.
  const struct {
    const char* name;
    std::vector<double> steps;
    size_t blast_step;  // index of the step that blasts
    size_t end_step;    // index of the step that returns false
  } cases[] = {
      {"one long step over both", {3.5}, 0, 0},
      {"long steps", {1.0, 1.0, 1.0, 1.0}, 1, 3},
      {"steps of 0.7 that round back under the mark", {0.7, 0.7, 0.7, 0.7, 0.7}, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Making a spark already plays sounds, so the record is emptied before held() and the counts
    // below belong to one case.
    sounds.clear();
    auto* spark = held();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const bool going = advance(spark, c.steps[i]);
      EXPECT_EQ(going, i != c.end_step);
      // A blast makes two bombs and two explosions but plays "ef803" once, hence the halving
      // below. The count staying at 2 on later steps shows that the blast is not repeated.
      const size_t blasts = i >= c.blast_step ? 2 : 0;
      EXPECT_EQ(in_table<CThunderBomb>().size(), blasts);
      EXPECT_EQ(in_table<efEffect::CExplode>().size(), blasts);
      EXPECT_EQ(played("ef803"), blasts / 2);
      // Update has reported the end, so the spark is not run again; advance() deletes nothing, and
      // ClearEffects tidies up.
      if (!going) break;
    }
    const auto explosions = in_table<efEffect::CExplode>();
    ASSERT_EQ(explosions.size(), 2u);
    EXPECT_FLOAT_EQ(explosions[0]->piece_size, 6.0f);
    EXPECT_FLOAT_EQ(explosions[1]->piece_size, 4.0f);
    EXPECT_EQ(explosions[0]->colour, 0x00C85032u);
    EXPECT_DOUBLE_EQ(explosions[0]->duration, 0.8);
    EXPECT_EQ(played("ef146b"), 1u);
    ClearEffects();
  }
}

TEST_F(PlanetSpark, WithoutItsBoundsQuadItEndsAtOnce) {
  auto* spark = held();
  std::vector<EffectBounds> bounds;
  spark->AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
  EXPECT_FLOAT_EQ(bounds[0].right - bounds[0].left, 200.0f);
  spark->bounds_quad.reset();
  // At 0.01 s the normal end is far off, so false can only come from the missing quad.
  EXPECT_FALSE(advance(spark, 0.01));
}

TEST_F(PlanetSpark, TheFactoryHandsBackAnUnregisteredSparkAtTheCameraTarget) {
  look(D3DXVECTOR3(3, 4, -20), D3DXVECTOR3(3, 4, 5));
  ASSERT_TRUE(EffectIdLive(105));
  EffectRequest request;
  request.effect_id = 105;
  request.position[0] = 100;
  request.position[2] = 7;
  request.start_time = -0.5;
  CEffect* made = CreateEffect(request);
  auto* spark = dynamic_cast<CPlanetThunderSpark*>(made);
  ASSERT_NE(spark, nullptr);
  EXPECT_FALSE(spark->registered());
  // The request's x of 100 and z of 7 are ignored. The spark takes x and y from the camera target
  // (3, 4, 5) and stands one further along z.
  EXPECT_EQ(spark->position, D3DXVECTOR3(3, 4, 6));
  EXPECT_DOUBLE_EQ(spark->elapsed, -0.5);
  EXPECT_EQ(beams(), 1u) << "its first beam before the delay has run";
  spark->Register(kRegisterFreeSlot);
  // Starting at -0.5, the spark needs 0.5 + 3.2 = 3.7 s. After 29 frames of 0.125 it stands at
  // 3.125, after 30 at 3.25, which is past the end.
  EXPECT_EQ(frames_until_gone(spark, 0.125, 100), 30);  // 3.7 s of its own time
}

}  // namespace planet_spark_test
