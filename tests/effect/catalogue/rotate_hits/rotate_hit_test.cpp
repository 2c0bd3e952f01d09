// The rotating hit (rings, swirls until its duration, colour from four
// channels), the wind swirl and the skill strike line.
#include "effect/catalogue/rotate_hits/rotate_hit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/render/primitive.h"
#include "effect/tween/easing.h"
#include "effect/tween/emit_rate.h"
#include "effect/tween/tweens.h"
#include "rotate_fixture.h"

namespace rotate_hit_test {

using efEffect::CKaspenSkill1;
using efEffect::CRotateHit;

// These tests build the rotating hit, the wind swirl and the skill line and drive them by hand:
// they add a step to elapsed, call Update with the same step, and read whether the effect goes on.
// What an update made is found through the pictures in the trace or the list of ring models. An
// effect updated this way is deleted by the test itself. The random values of the first swirl are
// recomputed with replay(), whose calls must follow the order of the engine's draws.
class RotateHit : public rotate_test::rotate_fixture_t {};

TEST_F(RotateHit, ChannelValuesArePackedClampedAndRounded) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Channels are given as r, g, b, a but packed with alpha in the top byte. In the first case 1.5
  // clamps to FF, 0.5 rounds 127.5 up to 80, -0.2 clamps to 00, and alpha 0.999 gives 254.7, so
  // FF. NaN counts as 0, and 0.0039 is just enough to round to 01.
  const struct {
    float r, g, b, a;
    uint32_t colour;
  } cases[] = {{1.5f, 0.5f, -0.2f, 0.999f, 0xFFFF8000u},
               {nan, 1.0f, 0.0f, 0.5f, 0x8000FF00u},
               {0.2f, 0.0039f, 2.0f, -1.0f, 0x003301FFu}};
  for (const auto& c : cases) EXPECT_EQ(RotateHitColour(c.r, c.g, c.b, c.a), c.colour) << c.r;

  CRotateHit* hit = SpawnRotateHitRGBA(D3DXVECTOR3(1, 2, 3), 10.0f, 0.5, 1.5f, 0.5f, -0.2f, 0.999f);
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->registered());
  EXPECT_EQ(hit->pass_id, 16);
  EXPECT_EQ(hit->colour, 0xFFFF8000u);
  EXPECT_EQ(hit->size, 10.0f);
  EXPECT_EQ(hit->duration, 0.5);
  // Two rings turning opposite ways, full at the top, faint at the bottom.
  const auto rings = models();
  ASSERT_EQ(rings.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const CEffectModel& ring = *rings[i];
    EXPECT_EQ(ring.pass_id, 5);
    EXPECT_DOUBLE_EQ(ring.lifetime, 0.6);
    expect_vec(ring.base.position, D3DXVECTOR3(1, 2, 3));
    expect_vec(ring.base.scale, D3DXVECTOR3(0, 1.5f, 0));
    EXPECT_EQ(ring.channels.scale.func, TweenVec3);
    // The ring opens from no width to 14 at size 10 while its height stays 1.5, so only the x and
    // z parts of the scale move.
    expect_vec(ring.channels.scale.a, D3DXVECTOR3(14, 1.5f, 14));
    EXPECT_EQ(ring.base.first_colour, 0xFFFF8000u);
    // Only alpha falls, from FF to 32; red, green and blue are the same at both edges.
    EXPECT_EQ(ring.base.last_colour, 0x32FF8000u);
    EXPECT_FLOAT_EQ(ring.base.uv[1], 0.01f);
    EXPECT_FLOAT_EQ(ring.base.uv[2], 6.0f);
    EXPECT_EQ(ring.channels.rotation.func, DriftFloat);
    // Both rings use the same rate of 0.3π, about 0.94, and only the sign differs.
    EXPECT_NEAR(ring.channels.rotation.a[0], (i == 0 ? 0.3f : -0.3f) * 3.14159265f, 1e-5);
    EXPECT_FLOAT_EQ(ring.channels.opacity.b[0], 0.35f);
    EXPECT_EQ(ring.model.segments(), 32u);
  }
}

TEST_F(RotateHit, SwirlsComeEveryTickUntilTheDurationEvenAfterTheRingsHaveGone) {
  const D3DXVECTOR3 p(2, 0, -1);
  const float s = 10.0f;
  auto* hit = new CRotateHit(p, 0xC8C83232u, 1.0, s);
  size_t made = 0;
  bool going = true, after_rings = false;
  int updates = 0;
  while (going && updates < 100) {
    // The age has to be advanced before the call, because Update judges ticks and the end by it.
    hit->elapsed += 0.1;
    going = hit->Update(0.1);
    ++updates;
    const size_t now = showing("wind_00").size();
    // Only the swirls made by this update are counted, and they must match the ticks that fell
    // within its step, so that none is lost or doubled between frames.
    EXPECT_EQ(now - made, CountTicks(CRotateHit::kInterval, hit->elapsed, 0.1)) << hit->elapsed;
    if (hit->elapsed > CRotateHit::kRingLife && now > made) after_rings = true;
    made = now;
    // The check uses the summed age on purpose. Ten additions of 0.1 in double give slightly less
    // than 1.0, so the hit is still going after ten updates and ends with the eleventh.
    EXPECT_EQ(going, hit->elapsed < 1.0);
  }
  EXPECT_FALSE(going);
  EXPECT_TRUE(after_rings);

  // The first swirl's draws: alpha word, lifetime, end size, rotation.
  auto r = replay();
  // The first draw is the alpha, 100 to 149. The later ones give a lifetime of 0.35 to 0.5 s and
  // an end size of 8 to 17 at size 10, in that order.
  const uint32_t alpha = 100 + r.w() % 50;
  const double lifetime = 0.35 + 0.15 * r.t();
  const float end = (0.8f + 0.9f * r.r()) * s;
  const float rotation = 6.2831855f * r.r();
  const auto first = showing("wind_00").front();
  EXPECT_EQ(first.pass, 5);
  EXPECT_EQ(first.params.colour, alpha << 24 | 0xFFFFFFu);
  EXPECT_NEAR(first.lifetime, lifetime, 1e-12);
  EXPECT_FLOAT_EQ(first.params.rotation, rotation);
  // The swirl floats one unit above the hit's own position, so y is 1 and not 0.
  expect_vec(first.params.position, D3DXVECTOR3(2, 1, -1));
  EXPECT_EQ(first.params.size[0], 1.0f);
  EXPECT_EQ(first.size.ease, EaseSquare);
  EXPECT_FLOAT_EQ(first.size.a[0], end);
  EXPECT_FLOAT_EQ(first.opacity.a[0], 0.3f);
  EXPECT_FLOAT_EQ(first.opacity.b[0], 0.7f);
  delete hit;
}

TEST_F(RotateHit, ADurationThatIsNotFiniteEndsAtTheFirstUpdate) {
  // Comparing an age with NaN is always false, and infinity is never reached, so either could keep
  // the hit alive for good; both must stop at once.
  for (double t : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    auto* hit = new CRotateHit(D3DXVECTOR3(0, 0, 0), 0xFFFFFFFFu, t, 1.0f);
    hit->elapsed += 0.05;
    EXPECT_FALSE(hit->Update(0.05)) << t;
    delete hit;
  }
}

TEST_F(RotateHit, TheSwirlStandsOnItsAxisOrLiesFlat) {
  const D3DXVECTOR3 axis(0, 0, 1);
  // The cast gives both entries one pointer type, which the braced list needs. The null entry
  // stands for no axis: alignment is off and the axis reads as +y.
  for (const D3DXVECTOR3* given : {&axis, static_cast<const D3DXVECTOR3*>(nullptr)}) {
    CPrimitive* swirl =
        rotate_hits::SpawnWindSwirl(0.5f, 0x80FFFFFFu, given, 0.4, D3DXVECTOR3(1, 1, 1), 2.0f, 6.0f);
    ASSERT_NE(swirl, nullptr);
    EXPECT_EQ(swirl->align_to_axis, given ? 1 : 0);
    expect_vec(swirl->axis, given ? axis : D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(swirl->face_camera, 0);
    EXPECT_EQ(swirl->depth_test, 1);
    EXPECT_EQ(swirl->pass, 5);
  }
}

TEST_F(RotateHit, TheSkillLineMakesNeverMoreThanThreeLinesAndEndsWithTheThird) {
  // The cases fit one line per 0.05 s, with the end at the third. A single step of 1.0 s spans
  // many more intervals and still makes three, so a long frame cannot add extra lines.
  const struct {
    double step;
    int updates;
    bool going;
    size_t lines;
  } cases[] = {
      {1.0, 1, false, 3}, {0.05, 2, true, 2}, {0.05, 3, false, 3}, {0.1, 1, true, 2}, {0.1, 2, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.step << " × " << c.updates);
    trace.clear();
    auto* line = new CKaspenSkill1(70.0f, D3DXVECTOR3(0, 1, 0), 0x786464C8u, -0.1f);
    bool going = true;
    for (int i = 0; i < c.updates; ++i) {
      line->elapsed += c.step;
      going = line->Update(c.step);
    }
    EXPECT_EQ(going, c.going);
    EXPECT_EQ(showing("ball_03").size(), c.lines);
    delete line;
  }
  // The trace was cleared at the start of each case, so this line comes from the last one.
  const auto first = showing("ball_03").front();
  EXPECT_EQ(first.params.size[0], 0.0f);
  EXPECT_EQ(first.params.size[1], 3.0f);
  EXPECT_FLOAT_EQ(first.params.rotation, -0.1f);
  EXPECT_EQ(first.params.colour, 0x786464C8u);
  EXPECT_EQ(first.size.ease, EaseLinear);
  // The line starts 0 wide and 3 high and ends 70 wide and 0 high: it shoots out to the given
  // width while thinning to nothing.
  EXPECT_EQ(first.size.a[0], 70.0f);
  EXPECT_EQ(first.size.a[1], 0.0f);
  EXPECT_DOUBLE_EQ(first.lifetime, 0.2);
}

}  // namespace rotate_hit_test
