// Wind: the tornado column laying its rings and swirls, the travelling
// tornado whose path quad gives its bounds, the wind sonic's swirl, hit and
// ring bursts, and the ring spawners they share.
#include "effect/catalogue/wind/wind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../status/status_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/render/billboard.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace wind_test {

using efEffect::CMoveTornado;
using efEffect::CTornado;
using efEffect::CWindSonic;

// Checks wind effects against numbers worked out again in the test. Where an effect draws random
// numbers, a replay taken just before the call yields the same values, and it must be read in the
// order in which the effect draws them. Some tests set elapsed and call Update themselves to land
// on an exact tick, while others let frames run until the effect leaves the table. Several counts
// depend on the step lengths chosen, so a step and its expected count have to change together.
class Wind : public status_test::catalogue_fixture_t {
 protected:
  // The value of a traced channel at the end of the item's life.
  static D3DXVECTOR3 at_end(const test_support::traced_item_t& item,
                            const test_support::traced_channel_t& c) {
    float out[3];
    // The channel is evaluated at the full lifetime, with the item's start position as its
    // starting value, so this helper fits position channels only.
    c.func(out, item.params.position, item.lifetime, item.lifetime, c.ease, c.a, c.b);
    return D3DXVECTOR3(out[0], out[1], out[2]);
  }
};

TEST_F(Wind, ATornadoRingCirclesItsSpotFlatAndInvisibleUntilItsFirstUpdate) {
  const D3DXVECTOR3 p(1, 2, 3);
  // The replay has to be taken before the spawn; afterwards the generator would already have moved
  // on by three draws.
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  ASSERT_TRUE(SpawnTornadoRing(p, 0xA0FFFFFFu, 2.0f, 3.0f, 4.0f, 0.5f, 2, 1.5));
  EXPECT_EQ(draws.draws(), 3);
  const float rho = 6.2831855f * replay.r();
  // The draws come in a fixed order: rotation, then the mirror in u, then the mirror in v. Only
  // the lowest bit of each word decides a mirror.
  const bool flip_u = replay.w() & 1u, flip_v = replay.w() & 1u;
  ASSERT_EQ(trace.items().size(), 1u);
  const auto& ring = trace.items()[0];
  EXPECT_EQ(ring.class_name, "CPrimitive");
  EXPECT_EQ(picture(ring), "wind_00");
  EXPECT_EQ(ring.params.rotation, rho);
  // Mirroring swaps the two ends of a texture range, so a flipped u runs from 1 to 0 instead of
  // from 0 to 1.
  EXPECT_EQ(ring.params.uv[0], flip_u ? 1.0f : 0.0f);
  EXPECT_EQ(ring.params.uv[2], flip_u ? 0.0f : 1.0f);
  EXPECT_EQ(ring.params.uv[1], flip_v ? 1.0f : 0.0f);
  EXPECT_EQ(ring.params.uv[3], flip_v ? 0.0f : 1.0f);
  EXPECT_EQ(ring.position.func, TweenOrbit);
  // Half a turn per second round the spot at radius 4, from angle 0.5.
  const D3DXVECTOR3 end = at_end(ring, ring.position);
  // In 1.5 s the ring covers three quarters of a turn, so the angle ends at 0.5 + 4.712 = 5.212
  // and the ring near x = 1 + 4 * 0.479 = 2.92.
  const float angle = 0.5f + 3.1415927f * 1.5f;
  EXPECT_NEAR(end.x, p.x + 4.0f * std::cos(angle), 1e-4);
  EXPECT_NEAR(end.y, p.y, 1e-5);
  EXPECT_NEAR(end.z, p.z + 4.0f * std::sin(angle), 1e-4);
  EXPECT_EQ(ring.size.ease, EaseSquare);
  EXPECT_EQ(ring.size.a[0], 3.0f);
  // The picture also spins by itself, one full turn per second, which is twice the speed of the
  // orbit.
  EXPECT_NEAR(ring.rotation.a[0], rho + 6.2831855f * 1.5f, 1e-5);
  EXPECT_EQ(ring.opacity.a[0], 0.2f);
  EXPECT_EQ(ring.opacity.b[0], 0.8f);
}

TEST_F(Wind, ASwirlGrowsByTheRootAndShrinksOrStaysByTheSquare) {
  const struct {
    float w, w2;
    // Only a real increase in width selects the root; the last case has equal widths and takes the
    // square.
    EaseFunc ease;
  } cases[] = {{1.0f, 3.0f, EaseSqrt}, {3.0f, 0.0f, EaseSquare}, {2.0f, 2.0f, EaseSquare}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w2);
    trace.clear();
    effect_test::draw_counter_t draws;
    ASSERT_NE(SpawnWindSpiral(D3DXVECTOR3(0, 0, 0), c.w, c.w2, 0x64FFFFFFu, 2, 1.0), nullptr);
    EXPECT_EQ(draws.draws(), 1);
    const auto& swirl = trace.items().at(0);
    EXPECT_EQ(swirl.class_name, "CBillboard");
    EXPECT_EQ(picture(swirl), "wind_03");
    EXPECT_EQ(swirl.size.ease, c.ease);
    EXPECT_EQ(swirl.opacity.a[0], 0.3f);
  }
}

TEST_F(Wind, ATornadoBelowASixthOfAUnitHighMakesOnlySwirls) {
  for (float d : {0.1f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(d);
    trace.clear();
    auto* tornado = new CTornado(D3DXVECTOR3(0, 0, 0), 10.8f, d);
    // There are six rings per unit of height, rounded down, so 0.1 gives 0.6 and therefore none.
    // Zero, negative and NaN heights must come to zero as well.
    EXPECT_EQ(tornado->ring_count, 0);
    // The life is 0.667 s, so with frames of 0.1 s it is still there at 0.6 and gone at 0.7.
    EXPECT_EQ(frames_until_gone(tornado, 0.1), 7);  // over once elapsed passes 1 / 1.5 s
    EXPECT_EQ(traced("wind_00"), 0u);
    // Swirls are due every 0.133 s, and the fifth falls on 0.667 s, which the last frame still
    // covers.
    EXPECT_EQ(traced("wind_03"), 5u);  // a swirl per 0.2 / 1.5 s
  }
}

TEST_F(Wind, ATornadoLaysFiveRingsPerTickUpTheColumnNarrowestAtItsMiddle) {
  const D3DXVECTOR3 p(0, 1, 0);
  effect_test::sound_recorder_t sounds;
  auto* tornado = new CTornado(p, 10.8f, 36.0f);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef077", "ef121"}));
  EXPECT_EQ(tornado->ring_count, 216);
  EXPECT_EQ(tornado->assets.textures.size(), 2u);
  // The age is set by hand and Update is called directly, so exactly the span from 0 to 0.04 s is
  // processed.
  tornado->elapsed = 0.04;
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  EXPECT_TRUE(tornado->Update(0.04));  // three ticks of 0.02 / 1.5 s
  EXPECT_EQ(tornado->rings_made, 15);
  // Each ring costs five draws: its width and lifetime here, then the three made by the ring
  // spawner.
  EXPECT_EQ(draws.draws(), 15 * 5);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 15u);
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    const float f = static_cast<float>(i) / 216.0f;
    const float s = std::sin(3.1415927f * f);
    // The random part varies the width by a tenth either way. At the foot s is 0 and the factor is
    // 1, giving about 10.8; halfway up s is 1 and the factor 0.5, giving about 5.4.
    const float w = (0.9f + 0.2f * replay.r()) * 10.8f * (2.0f - s) * 0.5f;
    const double lifetime = (2.0 + 0.4 * replay.r()) / 1.5;
    // These three values are thrown away only to keep the replay in step; without them every ring
    // after the first would be compared with the wrong numbers.
    for (int k = 0; k < 3; ++k) replay.w();  // the ring's spin and mirror
    const auto& ring = items[static_cast<size_t>(i)];
    EXPECT_EQ(ring.pass, 2);
    EXPECT_EQ(ring.params.colour, 0xA0FFFFFFu);
    // Start and end size are the same, so a ring of this tornado keeps its width for its whole
    // life.
    EXPECT_EQ(ring.params.size[0], w);
    EXPECT_EQ(ring.size.a[0], w);
    EXPECT_EQ(ring.lifetime, lifetime);
    // The height rises evenly with the ring's number: ring 14 lies at 1 + 36 * 14 / 216 = 3.33.
    EXPECT_EQ(ring.params.position[1], p.y + 36.0f * f);
    // The orbit is the opposite of the width: zero at the foot and 10.8 / 5 = 2.16 halfway up,
    // where the rings are narrowest.
    EXPECT_EQ(ring.position.a[2], 10.8f / 5.0f * s);  // orbit radius
    // The starting angle winds twice round the column from foot to top.
    EXPECT_EQ(ring.position.a[0], 4.0f * 3.1415927f * f);
  }
  // The factory's tornado: width 10.8 and height 36 at the request.
  const auto made = create<CTornado>(EffectRequest{}, 59);
  // The tornado built at the top of the test is still in the table, so the factory's own is the
  // second one.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1]->ring_width, 10.8f);
  EXPECT_EQ(made[1]->height, 36.0f);
}

TEST_F(Wind, ATravellingTornadoMakesItsRingsAtOnceAndReportsItsShrunkPath) {
  effect_test::sound_recorder_t sounds;
  auto* column = new CMoveTornado(D3DXVECTOR3(0, 0, 2), 1.0f, 2.0f, 5.0, 0.0);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef940", "ef077b", "ef048", "ef064"}));
  ASSERT_EQ(traced("wind_00"), 120u);
  const auto& items = trace.items();
  // Ring 60 of 120 has a height fraction of 0.5, so the sine that scales its orbit is 1.
  const auto& ring = items[60];  // halfway up: the widest orbit
  EXPECT_EQ(ring.pass, 2);
  EXPECT_EQ(ring.params.colour, 0xA0FFFFFFu);
  EXPECT_EQ(ring.params.position[1], 2.4f * 2.0f * 0.5f);
  EXPECT_EQ(ring.params.position[2], 1.0f);
  EXPECT_EQ(ring.size.a[0], ring.params.size[0] / 2.0f);
  // A ring lives for the 3 s of the path, give or take a tenth, so between 2.7 and 3.3 s.
  EXPECT_GE(ring.lifetime, 0.9 * 3.0);
  EXPECT_LT(ring.lifetime, 1.1 * 3.0);
  // One turn per second round its centre, which moves 15 along x.
  const D3DXVECTOR3 end = at_end(ring, ring.position);
  // The first term is the starting angle, two turns up the column and so one full turn at half
  // height; the second is the spin over the ring's life.
  const float angle = 2.0f * 6.2831855f * 0.5f + 6.2831855f * static_cast<float>(ring.lifetime);
  const float radius = 2.0f / 5.0f;
  EXPECT_NEAR(end.x, radius * std::cos(angle) + 15.0f, 1e-4);
  EXPECT_NEAR(end.y, ring.params.position[1], 1e-5);
  EXPECT_NEAR(end.z, 1.0f + radius * std::sin(angle), 1e-4);

  ASSERT_TRUE(column->bounds_quad);
  std::vector<EffectBounds> bounds;
  frames.step(0.0);
  column->AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
  const EffectBounds whole = column->bounds_quad->GetBounds();
  const float dx = whole.right - whole.left, dy = whole.bottom - whole.top;
  // A fifth is cut from each side, so the reported box keeps the middle 60 percent of the quad in
  // both directions.
  EXPECT_NEAR(bounds[0].left, whole.left + 0.2f * dx, 1e-4);
  EXPECT_NEAR(bounds[0].right, whole.right - 0.2f * dx, 1e-4);
  EXPECT_NEAR(bounds[0].top, whole.top + 0.2f * dy, 1e-4);
  EXPECT_NEAR(bounds[0].bottom, whole.bottom - 0.2f * dy, 1e-4);
  // The path lasts 15 / 5 s.
  frames.run(23, 0.125);
  // 23 steps make 2.875 s and the next makes exactly 3, as 0.125 adds up without rounding error.
  EXPECT_TRUE(live(column));
  frames.step(0.125);
  EXPECT_FALSE(live(column));
}

TEST_F(Wind, TheRequestTornadoIsTwoAndAQuarterTimesTheSizeAndABadSpeedEndsItAtOnce) {
  EffectRequest request;
  request.size = 4.0f;
  request.start_time = -0.5;
  const auto made = create<CMoveTornado>(request, 341);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->size, 9.0f);
  // A negative start time is taken over as the age, so this column waits half a second.
  EXPECT_EQ(made[0]->elapsed, -0.5);
  ClearEffects();

  // The path's time is its length divided by the speed, and none of these speeds gives a usable
  // one. The column has to end rather than stay in the table.
  for (double v : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(v);
    auto* column = new CMoveTornado(D3DXVECTOR3(0, 0, 0), 0.0f, 1.0f, v, 0.0);
    frames.step(0.0);
    frames.step(0.1);
    EXPECT_FALSE(live(column));
  }
}

TEST_F(Wind, TheWindSonicIdsBuildTheirFormAtOnePointThreeTimesTheSize) {
  const struct {
    int32_t id;
    uint8_t trail;
  } cases[] = {{57, 0}, {339, 0}, {58, 1}, {340, 1}};
  EffectRequest request;
  request.size = 2.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto made = create<CWindSonic>(request, c.id);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->size, 2.6f);
    // The ids 58 and 340 are the trail form, and the extra sounds are switched on together with
    // the trail.
    EXPECT_EQ(made[0]->trail, c.trail);
    EXPECT_EQ(made[0]->extra_sound, c.trail);
    EXPECT_EQ(made[0]->alpha, 255);
    ClearEffects();
  }
}

TEST_F(Wind, AHalfOpaqueWindSonicUsesItsScaledAlphas) {
  auto* sonic = new CWindSonic(D3DXVECTOR3(0, 0, 0), 1.0f, 0, 0.5f, 0.0);
  // Half of 255 is 127.5 and is cut to 127. The other alphas scale by 127 / 255 and are cut too:
  // 200 becomes 99.6 and so 99, 150 becomes 74 and 120 becomes 59.
  EXPECT_EQ(sonic->alpha, 127);
  EXPECT_EQ(sonic->alpha200(), 99u);
  EXPECT_EQ(sonic->alpha150(), 74u);
  EXPECT_EQ(sonic->alpha120(), 59u);
  frames.step(0.0);
  frames.step(0.05);
  ASSERT_FALSE(trace.items().empty());
  EXPECT_EQ(trace.items()[0].params.colour, 0x636464C8u);
  sonic->elapsed = 0.45;
  // The step runs from 0.35 to 0.45, so it holds the burst tick at 0.4, and the hit is still due
  // because the phase is 0.
  EXPECT_TRUE(sonic->Update(0.1));  // the hit, and the first burst at 0.4
  const auto rings = in_table<CEffectModel>();
  ASSERT_EQ(rings.size(), 1u);
  // The leading bytes are the scaled alphas from above: 0x3B is 59 and 0x4A is 74.
  EXPECT_EQ(rings[0]->base.first_colour, 0x3B64C832u);
  EXPECT_EQ(rings[0]->base.last_colour, 0x4A6464C8u);
  EXPECT_EQ(rings[0]->channels.scale.a[0], 3.0f);
  size_t glows = 0;
  for (const auto& item : trace.items()) {
    // The picture alone is not enough to pick out the glow, so the scaled colour has to match as
    // well.
    if (picture(item) == "circle_11" && item.params.colour == 0x4A6464C8u) ++glows;
  }
  EXPECT_EQ(glows, 1u);
  // Opacities beyond 0..1 or no number stay within an alpha byte.
  EXPECT_EQ(CWindSonic(D3DXVECTOR3(0, 0, 0), 1.0f, 0, 7.0f, 0.0).alpha, 255);
  EXPECT_EQ(CWindSonic(D3DXVECTOR3(0, 0, 0), 1.0f, 0, std::numeric_limits<float>::quiet_NaN(), 0.0).alpha, 0);
}

TEST_F(Wind, AWindSonicSwirlsHitsAndEndsAtItsSecondRingBurst) {
  effect_test::sound_recorder_t sounds;
  auto* sonic = SpawnWindSonic(D3DXVECTOR3(0, 0, 0), 2.0f);
  ASSERT_NE(sonic, nullptr);
  EXPECT_EQ(sonic->size, 2.6f);
  frames.step(0.0);
  frames.run(4, 0.0625);
  // Four steps reach only 0.25 s, before the hit.
  EXPECT_EQ(sonic->phase, 0);
  frames.step(0.0625);  // 0.3125 s: 20 swirls of 24, then the hit
  EXPECT_EQ(sonic->swirls_made, 20);
  EXPECT_EQ(sonic->phase, 1);
  EXPECT_GT(trace.items().size(), 20u);  // the hit's items
  EXPECT_EQ(traced("wind_03"), 20u);
  frames.step(0.0625);
  // The swirls go on after the hit until all 24 are made; at 0.375 s the first burst is still to
  // come.
  EXPECT_EQ(sonic->swirls_made, 24);
  EXPECT_EQ(sonic->phase, 1);
  frames.step(0.0625);  // past 0.4 s: the first burst
  EXPECT_EQ(sonic->phase, 2);
  frames.run(2, 0.0625);
  EXPECT_TRUE(live(sonic));
  frames.step(0.0625);  // past 0.6 s: the second burst ends it
  EXPECT_FALSE(live(sonic));
  // Each burst leaves one ring model, and the models stay in the table after the sonic has gone.
  EXPECT_EQ(in_table<CEffectModel>().size(), 2u);
  size_t bursts = 0;
  for (const std::string& name : sounds.names()) bursts += name == "ef810";
  EXPECT_EQ(bursts, 2u);
  // No trail without the flag.
  EXPECT_EQ(traced("wind_00"), 0u);
}

TEST_F(Wind, AWindSonicWithADelayStartsLateAndOneWithoutAUsableDelayStartsAtOnce) {
  auto* late = new CWindSonic(D3DXVECTOR3(0, 0, 0), 1.0f, 0, 1.0f, 0.5);
  EXPECT_EQ(late->elapsed, -0.5);
  // Eight steps use up the delay and ten more pass 0.6 s, as nine reach only 0.5625.
  EXPECT_EQ(frames_until_gone(late, 0.0625), 18);  // 0.5 s late, over past 0.6 s
  auto* at_once =
      new CWindSonic(D3DXVECTOR3(0, 0, 0), 1.0f, 0, 1.0f, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(at_once->elapsed, 0.0);
  EXPECT_EQ(frames_until_gone(at_once, 0.0625), 10);
}

TEST_F(Wind, AStepOverTwoBurstTicksMakesBothAndEnds) {
  auto* sonic = new CWindSonic(D3DXVECTOR3(0, 0, 0), 1.0f, 0, 1.0f, 0.0);
  sonic->elapsed = 0.3;
  // With a step of zero length no burst tick can be crossed, so only the hit happens and the phase
  // becomes 1.
  EXPECT_TRUE(sonic->Update(0.0));  // the hit
  sonic->elapsed = 0.65;
  // The step covers 0.35 to 0.65. Update returns false to say that the effect is finished, but
  // only after both bursts have been made.
  EXPECT_FALSE(sonic->Update(0.3));  // crosses 0.4 and 0.6
  EXPECT_EQ(sonic->phase, 3);
  EXPECT_EQ(in_table<CEffectModel>().size(), 2u);
}

TEST_F(Wind, TheTrailFormTumblesTwoRingsPerTickAndPlaysItsExtraSounds) {
  effect_test::sound_recorder_t sounds;
  auto* sonic = SpawnWindSonicTrail(D3DXVECTOR3(0, 0, 0), 1.0f);
  ASSERT_NE(sonic, nullptr);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef933", "ef810"}));
  // The trail follows the hit: at 0.32 s, after the swirls and the hit, one
  // tick of 0.03 s (at 0.3).
  sonic->swirls_made = CWindSonic::kSwirls;
  // With the swirls marked as made and the phase past the hit, neither adds items or draws, so the
  // counts below belong to the trail alone.
  sonic->phase = 1;
  sonic->elapsed = 0.32;
  effect_test::draw_counter_t draws;
  EXPECT_TRUE(sonic->Update(0.03));
  EXPECT_EQ(draws.draws(), 2 * 2);  // an axis per ring
  std::vector<float> sizes;
  for (const auto& item : trace.items()) {
    if (picture(item) != "wind_00") continue;
    EXPECT_EQ(item.params.size[0], 0.0f);
    EXPECT_EQ(item.lifetime, 0.5);
    EXPECT_EQ(item.params.colour, 0xC86464C8u);
    sizes.push_back(item.size.a[0]);
  }
  // Both rings start at size zero and grow to 2 and 4 times the sonic's size of 1.3, so to 2.6 and
  // 5.2.
  EXPECT_EQ(sizes, (std::vector<float>{1.3f * 2.0f, 1.3f * 4.0f}));
  // Its bursts play "ef044" too.
  frames.step(0.0);
  frames.step(0.1);  // the names played at the start age
  sounds.clear();
  sonic->elapsed = 0.45;
  // The recorder was emptied just before, so the names are those of this call, whose step from
  // 0.35 to 0.45 holds the burst tick at 0.4.
  sonic->Update(0.1);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef810", "ef061", "ef044"}));
}

}  // namespace wind_test
