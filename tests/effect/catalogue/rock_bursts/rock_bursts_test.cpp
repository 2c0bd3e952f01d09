// The rock burst's aim and stone fan, the flames' opacity byte, and the
// pillar blow's streaks and flames.
#include "effect/catalogue/rock_bursts/rock_bursts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../whirling_blow/whirl_fixture.h"
#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/catalogue/whirling_blow/whirling_blow.h"

namespace rock_bursts_test {

// The tests spawn a rock burst or a pillar blow and sort what was made by picture name, or by
// effect type for effects held in the table. Stones and streaks are random, so their start, end
// and delay are checked against ranges and directions, not exact values. The burst is tried
// directly with several angles and then through its factory ids, where size and sound order
// matter. The opacity conversion is a plain function and is tested without the fixture.
class RockBurst : public whirl_test::whirl_fixture_t {};

TEST_F(RockBurst, StonesAreThrownAlongTheAimFromARingAroundItAndUpInTheXYPlane) {
  const D3DXVECTOR3 p(2, 1, -3);
  const float s = 2.0f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The aim is (sin angle, 0, cos angle): angle 0 looks along +z and a quarter turn along +x.
  const struct {
    float angle;
    D3DXVECTOR3 aim;
  } cases[] = {
      {0.0f, D3DXVECTOR3(0, 0, 1)},
      {1.5707964f, D3DXVECTOR3(1, 0, 0)},
      {nan, D3DXVECTOR3(0, 0, 1)},  // no number: along +z
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    ClearEffects();
    trace.clear();
    SpawnRockBurst(p, s, c.angle);
    // Order matters here: the first twelve stones belong to the ring and the last twelve to the
    // fan, and nothing but the index tells them apart.
    const auto stones = showing("stone_01");
    ASSERT_EQ(stones.size(), 24u);
    for (size_t i = 0; i < 12; ++i) {
      const D3DXVECTOR3 offset = start(stones[i]) - p;
      // At size 2 the ring's radius is 1.2. Together with the zero dot product below, this puts
      // each start on a circle around the aim.
      EXPECT_NEAR(D3DXVec3Length(&offset), 0.6f * s, 1e-4);
      EXPECT_NEAR(D3DXVec3Dot(&offset, &c.aim), 0.0f, 1e-4);  // the ring is square to the aim
      const D3DXVECTOR3 flight = end(stones[i]) - start(stones[i]);
      // This is the part of the flight that lies along the aim, 2.4 to 4.8 at size 2. If the whole
      // length equals it, there is no sideways drift.
      const float reach = D3DXVec3Dot(&flight, &c.aim);
      EXPECT_GE(reach, 1.2f * s - 1e-4f);
      EXPECT_LT(reach, 2.4f * s);
      EXPECT_NEAR(D3DXVec3Length(&flight), reach, 1e-4);  // straight along the aim
      EXPECT_LE(stones[i].start_delay, 0.2);
    }
    for (size_t i = 12; i < 24; ++i) {
      EXPECT_EQ(start(stones[i]), p);
      const D3DXVECTOR3 flight = end(stones[i]) - p;
      EXPECT_NEAR(flight.z, 0.0f, 1e-5);  // the fan is not turned to the aim
      // At size 2 the fan's stones fly 1.6 to 2.4 from the centre itself, whatever the angle.
      EXPECT_GE(D3DXVec3Length(&flight), 0.8f * s - 1e-4f);
      EXPECT_LT(D3DXVec3Length(&flight), 1.2f * s + 1e-4f);
    }
    const auto thrusts = in_table<efEffect::CHitThrust2>();
    ASSERT_EQ(thrusts.size(), 1u);
    EXPECT_NEAR(thrusts[0]->direction.x, c.aim.x, 1e-6);
    EXPECT_NEAR(thrusts[0]->direction.z, c.aim.z, 1e-6);
    // The burst hands its thrust hit half its own size, so 1 here.
    EXPECT_EQ(thrusts[0]->size, 0.5f * s);
  }
}

TEST_F(RockBurst, TheFactoryBurstsTakeTheFacingAndTheirSounds) {
  for (const int32_t id : {62, 192}) {
    SCOPED_TRACE(id);
    effect_test::sound_recorder_t sounds;
    EffectRequest request;
    request.size = 2.0f;
    fresh_request(request, id);
    EXPECT_EQ(showing("stone_01").size(), 24u);
    const auto glows = showing("circle_04");
    ASSERT_EQ(glows.size(), 1u);
    // Id 62 bursts at size 15 whatever the request's size.
    EXPECT_EQ(glows[0].size.a[0], id == 62 ? 60.0f : 8.0f);
    // The thrust hit plays "ef704" and "ef933" when made; the burst's own
    // come after them in the same frame, where a sound plays once.
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef704", "ef933", "ef703", "ef095", "ef061", "ef806",
                                                        "ef060", "ef073", "ef803"}));
  }
}

TEST(OpacityByte, RoundsAndClamps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The value is scaled by 255 and rounded to the nearest byte: 0.6 gives 153, and 0.5 gives
  // 127.5, which goes up to 128. The largest float below 1 must reach 255 and not wrap, and NaN
  // must become 0.
  const struct {
    float a;
    uint32_t byte;
  } cases[] = {{0.6f, 153}, {0.99999994f, 255}, {1.0f, 255}, {0.0f, 0}, {0.5f, 128},
               {-1.0f, 0},  {2.0f, 255},        {nan, 0}};
  for (const auto& c : cases) EXPECT_EQ(OpacityByte(c.a), c.byte) << c.a;
}

TEST_F(RockBurst, ThePillarBlowRaisesRedStreaksAndOrangeFlamesAroundARedBlow) {
  for (const int32_t id : {188, 258}) EXPECT_TRUE(EffectIdLive(id)) << id;
  const D3DXVECTOR3 p(1, 0, 1);
  const float s = 2.0f;
  effect_test::sound_recorder_t sounds;
  SpawnRotateBlowPillars(p, s);
  const auto blows = in_table<efEffect::CRotateBlow>();
  ASSERT_EQ(blows.size(), 1u);
  EXPECT_EQ(blows[0]->variant, 0);
  EXPECT_EQ(blows[0]->size, s / 3.0f);
  const auto streaks = showing("ball_03");
  ASSERT_EQ(streaks.size(), 40u);
  for (const auto& st : streaks) {
    EXPECT_EQ(st.params.colour, 0xC8C83232u);
    // At size 2 the streaks stand between 1 and 2 from the centre, measured on the ground, and
    // each climbs 12.
    const float d = horizontal_distance(st.params.position, p);
    EXPECT_GT(d, s / 2.0f - 1e-4f);
    EXPECT_LE(d, s + 1e-4f);
    EXPECT_NEAR(end(st).y - st.params.position[1], 6.0f * s, 1e-4);
    EXPECT_LT(st.start_delay, 0.8);
  }
  const auto flames = showing("effect06");
  size_t counted = 0;
  for (const auto& f : flames) {
    if (f.class_name != "CPrimitive") continue;  // the ground rings' meshes are no items
    ++counted;
    EXPECT_EQ(f.params.colour & 0xFFFFFFu, 0xC85032u);
    // The lower bound is the byte for an opacity of 0.6, the same 153 as in the conversion table.
    EXPECT_GE(f.params.colour >> 24, 153u);
    // The flames stand further out than the streaks, 1.4 to 2.8 at this size, so the two bands
    // overlap.
    const float d = horizontal_distance(f.params.position, p);
    EXPECT_GT(d, 0.7f * s - 1e-4f);
    EXPECT_LE(d, 1.4f * s + 1e-4f);
  }
  EXPECT_EQ(counted, 40u);
  const auto names = sounds.names();
  // Without two names the index size() - 2 would wrap round. Only the last two are compared, since
  // the blow made earlier may add sounds of its own.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "ef931");
  EXPECT_EQ(names.back(), "ef077");
}

}  // namespace rock_bursts_test
