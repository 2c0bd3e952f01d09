// The status bursts: the wind column's swirls, the dark helix's spiral in
// the plane facing the camera (the identity when the view gives no turn),
// the web's sounds, the ground rings' curves and the ids they answer.
#include "effect/catalogue/status_bursts/status_bursts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effect/catalogue/bat_status/bat_status.h"
#include "effect/factory/effect_factory.h"
#include "effect/tween/easing.h"
#include "framework/graphics/d3d_application.h"
#include "status_bursts_fixture.h"

namespace status_bursts_test_cases {

using status_bursts_test::bursts_fixture_t;
// Spawns each status burst through the fixture, then reads back the traced draw items, the parked
// (delayed) sounds and the live effects to check places, delays, colours and curves. Items are
// read in spawn order, so the index arithmetic in the tests rests on how many items a burst makes
// per step. Camera, replay engine and sound recorder are set up before the spawn they observe.
// Tests that spawn several times clear the trace between rounds, or the counts would add up.
constexpr float kPi = 3.1415927f;

class StatusBursts : public bursts_fixture_t {};

TEST_F(StatusBursts, AWindColumnOfHeightZeroStacksItsSwirlsAtThePosition) {
  const D3DXVECTOR3 p(2, 1, -3);
  SpawnWindColumn(p, 4.0f, 0.0f, 0.25);
  const auto swirls = showing("wind_00");
  // The 120 swirls come as sixty pairs, so an index divided by 120 gives the height fraction h of
  // its pair. The assertion also guards the fixed indices used below.
  ASSERT_EQ(swirls.size(), 120u);
  for (size_t n = 0; n < swirls.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(start(swirls[n]), p);
    EXPECT_EQ(swirls[n].class_name, "CPrimitive");
    EXPECT_EQ(swirls[n].pass, 5);
    EXPECT_DOUBLE_EQ(swirls[n].start_delay, 0.25);
    EXPECT_GE(swirls[n].lifetime, 1.2 - 1e-6);
    EXPECT_LT(swirls[n].lifetime, 1.5);
    // Four turns a second round the point at a constant radius.
    EXPECT_EQ(swirls[n].position.a[2], swirls[n].position.b[2]);
    // Four turns are 8π radians a second, so a swirl living 1.25 s sweeps 10π, or five turns. The
    // sweep has to grow with the random lifetime to keep the speed the same for each swirl.
    EXPECT_NEAR(swirls[n].position.b[0] - swirls[n].position.a[0], 8 * kPi * swirls[n].lifetime, 1e-3);
  }
  // At h = 0 the pair has size and orbit 0; halfway up both are largest.
  for (size_t n : {0u, 1u}) {
    EXPECT_EQ(swirls[n].params.size[0], 0.0f);
    EXPECT_EQ(swirls[n].position.a[2], 0.0f);
  }
  // Index 60 opens pair 30 of 60, at h = 0.5. The orbit there is a fifth of the size, 4 / 5 = 0.8,
  // and the starting angle has reached 2π.
  EXPECT_NEAR(swirls[60].position.a[2], 4.0f / 5.0f, 1e-5f);
  EXPECT_NEAR(swirls[60].position.a[0], 2 * kPi, 1e-5f);
  std::vector<std::string> sounds;
  // The sounds wait for the same 0.25 s as the swirls, so picture and sound start together.
  for (const auto& [name, delay] : parked()) {
    EXPECT_DOUBLE_EQ(delay, 0.25);
    sounds.push_back(name);
  }
  EXPECT_EQ(sounds, (std::vector<std::string>{"ef073", "ef810", "ef098"}));
}

TEST_F(StatusBursts, ASwirlIsTurnedThenMirroredByBitZeroOfTwoWords) {
  // Taken before the first spawn and kept across all eight rounds, so its draws stay in step with
  // those of the spawner. One draw too many or too few would shift every later round.
  auto replay = this->replay();
  bool flipped[2] = {false, false}, kept[2] = {false, false};
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    trace.clear();
    ASSERT_TRUE(status_bursts::SpawnWindSwirl(D3DXVECTOR3(0, 0, 0), 1.0f, 2.0f, 3.0f, 0.0f, 1.0, 0.0));
    const float turn = 2 * kPi * replay.r();
    // The two declarators are evaluated left to right, so the first word decides u and the second
    // v. Bit 0 alone counts: a word of 6 keeps the picture and 7 mirrors it.
    const bool flip_u = (replay.w() & 1u) != 0, flip_v = (replay.w() & 1u) != 0;
    ASSERT_EQ(trace.items().size(), 1u);
    const auto& params = trace.items()[0].params;
    EXPECT_EQ(params.rotation, turn);
    // Mirroring swaps the two edges of an axis: u runs from 1 to 0 instead of 0 to 1, with the
    // turn left as drawn.
    EXPECT_EQ(params.uv[0], flip_u ? 1.0f : 0.0f);
    EXPECT_EQ(params.uv[2], flip_u ? 0.0f : 1.0f);
    EXPECT_EQ(params.uv[1], flip_v ? 1.0f : 0.0f);
    EXPECT_EQ(params.uv[3], flip_v ? 0.0f : 1.0f);
    (flip_u ? flipped : kept)[0] = true;
    (flip_v ? flipped : kept)[1] = true;
  }
  // The seed gives both images on both axes.
  EXPECT_TRUE(flipped[0] && kept[0] && flipped[1] && kept[1]);
}

TEST_F(StatusBursts, TheDarkHelixClosesToTheCentreInThePlaneFacingTheCamera) {
  const D3DXVECTOR3 p(1, 0, 2);
  // The camera is placed before the spawn because the helix takes its plane from the view
  // direction current at that moment.
  look(p + D3DXVECTOR3(12, 20, -30), p);
  const D3DXVECTOR3 view = g_D3DApp->view_direction;
  const float size = 3.0f;
  SpawnDarkHelixSmall(p, size);
  const auto puffs = showing("smoke_00");
  ASSERT_EQ(puffs.size(), 800u);
  // Each of the 200 steps makes four puffs: an opposite pair in pass 2, then a coloured pair in
  // pass 5. Step n / 4 stands at f = n / 800.
  for (size_t n = 0; n < puffs.size(); n += 4) {
    SCOPED_TRACE(n);
    const D3DXVECTOR3 o = start(puffs[n]) - p;
    // A zero dot product with the view direction means that the offset lies in the plane facing
    // the camera.
    EXPECT_NEAR(D3DXVec3Dot(&o, &view), 0.0f, 1e-3f);
    const D3DXVECTOR3 mirrored = start(puffs[n + 1]) - p + o;
    EXPECT_NEAR(D3DXVec3Length(&mirrored), 0.0f, 1e-4f);
    EXPECT_EQ(puffs[n].pass, 2);
    EXPECT_EQ(puffs[n + 2].pass, 5);
    EXPECT_EQ(puffs[n + 2].params.colour, 0x78643296u);
  }
  // The last pair at f = 0.995, drawn 0.995 of 0.9 s late.
  const D3DXVECTOR3 last = start(puffs[796]) - p;
  // The radius shrinks as (1 - f) times 4 sizes: 0.005 * 12 = 0.06 at the last step, close to the
  // centre but not on it.
  EXPECT_NEAR(D3DXVec3Length(&last), 0.005f * 4.0f * size, 1e-4f);
  EXPECT_NEAR(puffs[799].start_delay, 0.995 * 0.9, 1e-6);
  const auto clouds = in_table<efEffect::CBatPoison>();
  ASSERT_EQ(clouds.size(), 2u);
  // A negative elapsed time holds the clouds back by the 0.9 s that the helix takes to close.
  for (const auto* cloud : clouds) EXPECT_DOUBLE_EQ(cloud->elapsed, -0.9);
  EXPECT_EQ(clouds[1]->smoke_colour, 0xA0643296u);
}

TEST_F(StatusBursts, AViewVectorWithNoTurnDrawsTheHelixWithTheIdentity) {
  const D3DXVECTOR3 p(1, 5, 2);
  // Neither a zero vector nor NaN gives a direction to turn to. The helix must then stay level
  // instead of passing NaN on to the positions.
  for (const D3DXVECTOR3 view : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(NAN, NAN, NAN)}) {
    trace.clear();
    g_D3DApp->view_direction = view;
    SpawnDarkHelix(p, 3.0f, 12.0f, 2 * kPi, 0.9);
    const auto puffs = showing("smoke_00");
    ASSERT_EQ(puffs.size(), 800u);
    // f = 0: the offset (0, 0, R); f = 1/4: (3R/4, 0, 0).
    EXPECT_EQ(start(puffs[0]), p + D3DXVECTOR3(0, 0, 12.0f));
    EXPECT_EQ(start(puffs[1]), p - D3DXVECTOR3(0, 0, 12.0f));
    // Index 200 is step 50, f = 0.25: the radius is 12 * 0.75 = 9 and the angle a quarter of 2π,
    // which points along +x.
    const D3DXVECTOR3 quarter = start(puffs[200]) - p;
    EXPECT_NEAR(quarter.x, 9.0f, 1e-4f);
    EXPECT_NEAR(quarter.z, 0.0f, 1e-4f);
    for (const auto& puff : puffs) EXPECT_EQ(puff.params.position[1], p.y);
  }
}

TEST_F(StatusBursts, TheWebPlaysItsStrikeThreeTimesNotFive) {
  effect_test::sound_recorder_t sounds;
  SpawnSpiderWebBurst(D3DXVECTOR3(0, 0, 0), 2.0f);
  const auto webs = showing("s_spiderweb");
  ASSERT_EQ(webs.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    // Webs follow each other by 0.07 s, the last at 0.28 s. Their sizes are drawn around 1.5 * 2 =
    // 3, from 2.4 up to but not including 3.6.
    EXPECT_NEAR(webs[i].start_delay, 0.07 * i, 1e-12);
    EXPECT_GE(webs[i].size.a[0], 0.8f * 1.5f * 2.0f);
    EXPECT_LT(webs[i].size.a[0], 1.2f * 1.5f * 2.0f);
  }
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef044", "ef048"}));
  std::vector<double> later;
  for (const auto& [name, delay] : parked())
    if (name == "ef044") later.push_back(delay);
  // One strike sounds at once with the first web. The two parked ones match webs 2 and 4, at 2 *
  // 0.07 and 4 * 0.07, which makes three strikes for five webs.
  ASSERT_EQ(later.size(), 2u);
  EXPECT_NEAR(later[0], 0.14, 1e-12);
  EXPECT_NEAR(later[1], 0.28, 1e-12);
}

TEST_F(StatusBursts, TheRingCurvesHoldSpiralInAndSettle) {
  const struct {
    EaseFunc ease;
    double t;
    float want;
  } cases[] = {
      {status_bursts::EaseHoldThenFall, 0.1, 1.0f},  {status_bursts::EaseHoldThenFall, 0.4, 0.5f},
      {status_bursts::EaseHoldThenFall, 0.6, 0.0f},  {status_bursts::EaseLateRise65, 0.5, 0.0f},
      {status_bursts::EaseLateRise65, 1.0, 1.0f},    {status_bursts::EaseLateRise30, 0.65, 0.5f},
      {status_bursts::EaseHopSettle, 0.1, 0.0f},     {status_bursts::EaseHopSettle, 0.4, 1.0f},
      {status_bursts::EaseHopSettle, 0.6, 0.0f},     {status_bursts::EaseHopSettle, 0.7, std::sin(kPi / 4)},
      {status_bursts::EaseHopSettle, 0.9, 1.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.ease(c.t), c.want, 1e-5f) << c.t;
  // A spiral ring of level 1 (size 2): 4 out at angle 2π/3 + 2π, at the
  // centre from 0.6 of its life on.
  const float base[3] = {1, 2, 3};
  const float a[3] = {4.0f, 2 * kPi / 3, 2 * kPi};
  float out[3];
  // 0.2 s of a 2 s life is t = 0.1, where the curve still holds 1: full radius 4 and full extra
  // turn, so the angle is 2π/3 + 2π = 8π/3.
  ASSERT_TRUE(status_bursts::TweenSpiral(out, base, 0.2, 2.0, status_bursts::EaseHoldThenFall, a, nullptr));
  EXPECT_NEAR(out[0], 1 + 4 * std::sin(8 * kPi / 3), 1e-4f);
  EXPECT_NEAR(out[2], 3 + 4 * std::cos(8 * kPi / 3), 1e-4f);
  EXPECT_EQ(out[1], 2.0f);
  // 1.5 s of 2 s is t = 0.75, past the fall at 0.6. The radius is then exactly 0, which is why the
  // next two checks can ask for equality.
  ASSERT_TRUE(status_bursts::TweenSpiral(out, base, 1.5, 2.0, status_bursts::EaseHoldThenFall, a, nullptr));
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[2], 3.0f);
}

TEST_F(StatusBursts, TheGroundRingRowsLayTheirLevelsAndSounds) {
  const struct {
    int32_t id;
    size_t rings;
    EaseFunc size_ease;
    float end_size;
    std::vector<std::pair<std::string, double>> later;
  } rows[] = {
      {388, 3, status_bursts::EaseLateRise65, 0.0f, {{"ef075b", 0.15}, {"ef075b", 0.3}, {"ef098", 1.3}, {"ef103", 1.3}}},
      {633, 6, status_bursts::EaseLateRise30, 0.0f, {{"ef103", 0.42}}},
      {643, 6, status_bursts::EaseHopSettle, 1.0f, {{"se027", 0.28}, {"se027", 0.84}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    ClearEffects();
    trace.clear();
    EffectRequest request;
    request.position[1] = 1.0f;
    request.size = 2.0f;
    create<CEffect>(request, row.id);
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), row.rings);
    for (size_t n = 0; n < items.size(); ++n) {
      // With 3 rings each level has one, with 6 it has two. In a row of 6, item 3 is on level 3 /
      // 2 = 1, at height 1 + 0.5 = 1.5.
      const size_t level = n / (row.rings / 3);
      EXPECT_FLOAT_EQ(items[n].params.position[1], 1.0f + 0.5f * static_cast<float>(level));
      EXPECT_EQ(items[n].size.ease, row.size_ease);
      EXPECT_EQ(items[n].size.a[0], row.end_size);
      // The conditional binds more loosely than the ||. Rows of three use "circle_17" throughout,
      // while rows of six alternate it with "circle_11" within each level.
      EXPECT_EQ(picture(items[n]), n % 2 == 0 || row.rings == 3 ? "circle_17" : "circle_11");
      EXPECT_EQ(items[n].position.func == status_bursts::TweenSpiral, row.id == 388);
    }
    EXPECT_EQ(parked(), row.later);
  }
}

TEST_F(StatusBursts, TheirIdsAreLive) {
  for (int32_t id : {35, 36, 93, 94, 388, 394, 396, 397, 581, 633, 643}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

}  // namespace status_bursts_test_cases
