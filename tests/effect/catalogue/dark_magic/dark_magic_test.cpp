// The dark magic's gathering, its burst in the update that crosses its time
// however long the step, the forms' satellites, flash and sounds, and the
// violet burst's sparks.
#include "effect/catalogue/dark_magic/dark_magic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../status_bursts/status_bursts_fixture.h"
#include "effect/catalogue/black_hole/black_hole.h"
#include "effect/factory/effect_factory.h"
#include "framework/graphics/d3d_application.h"

namespace dark_magic_test {

using efEffect::CBlackHole;
using efEffect::CDarkMagic;

// Each test builds the effect directly, through a spawner or through an id, and then reads two
// records: showing(picture) for the billboards laid and in_table for the effects still held. Time
// moves only through frames.step, so whatever is read before the first step was laid at
// construction. The burst is checked through its traces: the effect leaves the table while its
// ring, black holes and sounds appear. Cases that share a test clear both records first, or the
// counts would add up.
class DarkMagic : public status_bursts_test::bursts_fixture_t {};

TEST_F(DarkMagic, AStepCrossingTheTimeStillGathersAndBurstsAndEnds) {
  const D3DXVECTOR3 p(1, 2, 3);
  // The last two arguments are the time of the burst, 1.0 s, and the size, 4. The later
  // expectations are multiples of these: motes start 2 to 4 out and the ring grows to 6.
  auto* magic = new CDarkMagic(p, 0, 0, 0, 1.0, 4.0f);
  // The gathering is laid at once: four glows and sixty motes flying in.
  EXPECT_EQ(showing("ball_05").size(), 2u + 30u);
  EXPECT_EQ(showing("ball_03").size(), 2u + 30u);
  for (const auto& mote : showing("ball_03")) {
    // Glows and motes share the picture, so the lifetime tells them apart: a glow lasts the whole
    // 1.0 s, a mote 0.3 s.
    if (mote.lifetime == 1.0) continue;  // a glow
    EXPECT_DOUBLE_EQ(mote.lifetime, 0.3);
    EXPECT_EQ(end(mote), p);
    const D3DXVECTOR3 out = start(mote) - p;
    // Motes start between half the size and the full size from the centre; the 1e-4 only absorbs
    // float rounding.
    EXPECT_GE(D3DXVec3Length(&out), 2.0f - 1e-4f);
    EXPECT_LT(D3DXVec3Length(&out), 4.0f + 1e-4f);
  }
  frames.step(0.0);
  // Elapsed is now 0.5 s, short of the 1.0 s, so there must be no ring yet.
  frames.step(0.5);
  EXPECT_TRUE(live(magic));
  EXPECT_TRUE(showing("circle_11").empty());
  // Elapsed jumps from 0.5 to 5.5 s. The burst has to come out of the same update that removes the
  // effect, because no later update would reach it.
  frames.step(5.0);
  EXPECT_FALSE(live(magic));
  const auto ring = showing("circle_11");
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].size.a[0], 6.0f);
  const auto holes = in_table<CBlackHole>();
  ASSERT_EQ(holes.size(), 1u);
  EXPECT_EQ(holes[0]->position, p);
  EXPECT_EQ(holes[0]->lifetime, 2.0);
}

TEST_F(DarkMagic, TheFormsDifferInSatellitesFlashAndSounds) {
  const std::vector<std::string> base = {"ef098", "ef153", "ef073"};
  const struct {
    int32_t id;
    size_t satellites;
    bool flash;
    std::vector<std::string> extra;
  } forms[] = {
      {345, 0, false, {}},
      {346, 16, false, {"ef931", "ef077b"}},
      {459, 16, false, {"ef931", "ef077b"}},
      {347, 20, true, {"ef931", "ef077b", "ef044", "ef082", "ef147"}},
  };
  const D3DXVECTOR3 p(0, 1, 0);
  look(p + D3DXVECTOR3(0, 10, -20), p);
  // Read after look() has placed the camera, since the satellites' plane is measured against this
  // direction.
  const D3DXVECTOR3 view = g_D3DApp->view_direction;
  for (const auto& form : forms) {
    SCOPED_TRACE(form.id);
    ClearEffects();
    trace.clear();
    EffectRequest request;
    request.position[1] = 1.0f;
    request.size = 2.0f;
    const auto made = create<CDarkMagic>(request, form.id);
    ASSERT_EQ(made.size(), 1u);
    // The request's size of 2 becomes 5, a factor of 2.5, and 5 is then the limit for the
    // satellites' distance.
    EXPECT_EQ(made[0]->size, 5.0f);
    EXPECT_EQ(made[0]->time, 1.0);
    frames.step(0.0);
    // The recorder starts after the zero step, so the list holds only what the burst itself plays.
    effect_test::sound_recorder_t sounds;
    // The step lands exactly on the burst time of 1.0 s, so reaching the time must be enough.
    frames.step(1.0);
    EXPECT_TRUE(in_table<CDarkMagic>().empty());
    std::vector<std::string> want = base;
    want.insert(want.end(), form.extra.begin(), form.extra.end());
    EXPECT_EQ(sounds.names(), want);
    EXPECT_EQ(showing("circle_04").size(), form.flash ? 1u : 0u);
    const auto holes = in_table<CBlackHole>();
    ASSERT_EQ(holes.size(), form.satellites + 1);
    // The last hole in table order is left out, as it is the one beyond the satellites. Writing i
    // + 1 < size keeps the unsigned arithmetic from wrapping, and with a single hole the loop does
    // not run.
    for (size_t i = 0; i + 1 < holes.size(); ++i) {
      // Within the size, in the plane facing the camera.
      const D3DXVECTOR3 out = holes[i]->position - p;
      EXPECT_LE(D3DXVec3Length(&out), 5.0f + 1e-4f);
      // A zero dot product with the view direction means that the offset has no depth as the
      // camera sees it.
      EXPECT_NEAR(D3DXVec3Dot(&out, &view), 0.0f, 1e-3f);
      EXPECT_GE(holes[i]->size, 1.5f);
      EXPECT_LT(holes[i]->size, 2.0f);
    }
  }
}

TEST_F(DarkMagic, TheVioletBurstsSparksFlyOutAfterARandomStart) {
  const D3DXVECTOR3 p(0, 0, 0);
  SpawnVioletBurst(p, 5.0f);
  EXPECT_EQ(showing("circle_11").size(), 6u);
  EXPECT_EQ(showing("circle_02").size(), 6u);
  EXPECT_EQ(showing("circle_04").size(), 4u);
  EXPECT_EQ(showing("circle_30").size(), 3u);
  const auto sparks = showing("ball_02");
  ASSERT_EQ(sparks.size(), 32u);
  for (const auto& spark : sparks) {
    const D3DXVECTOR3 from = start(spark) - p;
    const D3DXVECTOR3 to = end(spark) - p;
    // A spark ends 1.8 times as far out as it began. With the end limited to 3.6 below, no start
    // lies more than 2 from the centre.
    EXPECT_NEAR(D3DXVec3Length(&to), 1.8f * D3DXVec3Length(&from), 1e-4f);
    EXPECT_LE(D3DXVec3Length(&to), 0.9f * 4.0f + 1e-4f);
    // The range is open at zero and closed at 0.2, so no spark starts together with the burst.
    EXPECT_GT(spark.start_delay, 0.0);
    EXPECT_LE(spark.start_delay, 0.2);
  }
  EXPECT_TRUE(EffectIdLive(658));
}

}  // namespace dark_magic_test
