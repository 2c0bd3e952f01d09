// Thrust hits: the ids bound; the cones of a late hit come when its own
// time passes 0.005 s; a long step makes every spike wave it crosses; the
// red burst's rows: flashes facing along the thrust, two spark stars, a red
// hit and its sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/spark_thrusts/spark_thrusts.h"

namespace thrust_hit_test {

using efEffect::CHitThrust3;

class ThrustHit : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "thrust.pak", {"effect01", "explo_00", "spark_ball", "thunder_00", "hit2"}));
  }
  // The meshes in the table that live `lifetime` (cones 0.3 s, rings
  // 0.225 s, spikes 0.2 s).
  static size_t meshes_living(double lifetime) {
    const auto all = models();
    return static_cast<size_t>(std::count_if(all.begin(), all.end(),
                                             [&](const CEffectModel* m) { return m->lifetime == lifetime; }));
  }
};

TEST_F(ThrustHit, EveryThrustIdIsLive) {
  for (const int32_t id : {90, 189, 231, 259, 249, 645, 646, 191, 232, 260, 233, 261, 385})
    EXPECT_TRUE(EffectIdLive(id)) << id;
}

TEST_F(ThrustHit, LateHitMakesItsConesWhenItsOwnTimePassesTheConeTime) {
  const D3DXVECTOR3 p(4.0f, 1.0f, -2.0f);
  const D3DXVECTOR3 v(0.0f, 0.0f, 1.0f);
  SpawnThrust(p, 2.0f, 0.25, v);
  ASSERT_EQ(in_table<CHitThrust3>().size(), 1u);
  frames.step(0.0);
  frames.step(0.125);
  frames.step(0.125);  // the delay is over: the hit's time is 0
  frames.step(0.004);
  EXPECT_EQ(meshes_living(0.3), 0u);
  frames.step(0.002);
  EXPECT_EQ(meshes_living(0.3), 2u);
  for (const CEffectModel* cone : models()) {
    if (cone->lifetime != 0.3) continue;
    // Backward from the point, facing along the thrust.
    EXPECT_FLOAT_EQ(cone->base.position[2], p.z - 2.25f);
    EXPECT_EQ(cone->align_to_axis, 1);
    EXPECT_FLOAT_EQ(cone->axis[2], 1.0f);
    EXPECT_FLOAT_EQ(cone->channels.scale.a[0], 2.0f * 0.5f * 2.0f);
    // Rows from clear white to the red scheme's colour, both at alpha 100.
    EXPECT_EQ(cone->base.first_colour, 0x64FFFFFFu);
    EXPECT_EQ(cone->base.last_colour, 0x64C83232u);
  }
  frames.step(0.01);
  EXPECT_EQ(meshes_living(0.3), 2u);
}

TEST_F(ThrustHit, LongStepMakesEverySpikeWaveItCrossesThenNoMore) {
  auto* hit = new CHitThrust3(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f), 1, 1.0f);
  frames.step(0.0);
  trace.clear();
  frames.step(0.2);  // crosses 0.035 … 0.175
  EXPECT_EQ(hit->spike_count, 5);
  EXPECT_EQ(meshes_living(0.2), 5u);
  EXPECT_EQ(meshes_living(0.225), 4u);  // rings at 0.045 … 0.18
  const auto circles = showing("circle_11");
  ASSERT_EQ(circles.size(), 5u);
  EXPECT_EQ(circles[0].params.colour, 0x646464C8u);  // the blue scheme
  frames.step(0.05);
  EXPECT_EQ(hit->spike_count, 5);
  EXPECT_EQ(meshes_living(0.225), 5u);
  EXPECT_TRUE(live(hit));
  frames.step(0.1);
  EXPECT_FALSE(live(hit));
}

TEST_F(ThrustHit, RedBurstFacesItsFlashesAlongTheThrustWithTwoStarsARedHitAndItsSounds) {
  EffectRequest request;
  request.position[1] = 1.0f;
  request.size = 2.0f;
  request.facing[0] = 1.5707964f;  // along +x
  const auto hits = create<CHitThrust3>(request, 385);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->blue, 0);
  EXPECT_FLOAT_EQ(hits[0]->size, 1.0f);
  EXPECT_NEAR(hits[0]->direction.x, 1.0f, 1e-6f);
  EXPECT_EQ(traced("spark_ball"), 48u);
  const auto circles = showing("circle_11");
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].params.colour, 0x64FF6446u);
  EXPECT_DOUBLE_EQ(circles[1].start_delay, 0.08);
  EXPECT_FLOAT_EQ(circles[0].size.a[0], 4.0f);
  ASSERT_EQ(showing("circle_04").size(), 1u);
  EXPECT_EQ(showing("circle_04")[0].params.colour, 0x64C86432u);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef704", "ef933", "ef061", "sb006"}));
}

}  // namespace thrust_hit_test
