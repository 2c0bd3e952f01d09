// The thrust: two funnel rings in the update that crosses 0.005 s, a ring
// pushed along the direction per 0.045 s, spikes with their discs per
// 0.035 s while fewer than four were made, and its end at 0.35 s.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "thrust_fixture.h"

namespace hit_thrust2_test {

using efEffect::CHitThrust2;

// Builds a thrust at a known place, moves its clock by hand with the fixture's advance and
// inspects what the update left behind. Mesh effects are read from the effect table and told apart
// only by lifetime, so the three lives below must match the effect and stay distinct; discs are
// read from the spawn trace and sounds from the recorder. Since advance updates the thrust alone,
// the rings and spikes it made keep their starting values while they are checked.
constexpr double kFunnelLife = 0.3, kPushedLife = 0.225, kSpikeLife = 0.2;

class HitThrust2 : public thrust_test::thrust_fixture_t {};

TEST_F(HitThrust2, FunnelRingsComeOnceInTheStepCrossingTheirMoment) {
  // A moment counts as crossed when the step begins before it and ends on or after it. Steps of
  // 0.004 and 0.002 reach 0.004 and then 0.006, so the second makes the pair; a start at 0.006 has
  // already passed the moment and gets no rings at all.
  const struct {
    const char* name;
    double start;
    std::vector<double> steps;
    std::vector<size_t> funnels;  // after each step
  } cases[] = {
      {"reaching it exactly", 0.0, {0.005, 0.01}, {2, 2}},
      {"short steps", 0.0, {0.004, 0.002, 0.01}, {0, 2, 2}},
      {"a step of 0 first", 0.0, {0.0, 0.1}, {0, 2}},
      {"first step past it", 0.006, {0.01, 0.01}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* thrust = new CHitThrust2(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), 0, 1.0f);
    thrust->elapsed = c.start;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      advance(thrust, c.steps[i]);
      // The count is cumulative, so a repeated 2 means that the later step added no second pair.
      EXPECT_EQ(models_of(kFunnelLife).size(), c.funnels[i]) << "after step " << i;
    }
    delete thrust;
    ClearEffects();
  }
}

TEST_F(HitThrust2, FunnelRingsOpenAgainstTheDirectionAndTurnBothWays) {
  const D3DXVECTOR3 p(1, 2, 3), d(0.6f, 0, 0.8f);
  const float s = 2.0f;
  auto* thrust = new CHitThrust2(p, d, 0, s);
  EXPECT_TRUE(live(thrust));
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef704", "ef933"}));
  EXPECT_TRUE(advance(thrust, 0.005));
  const auto funnels = models_of(kFunnelLife);
  ASSERT_EQ(funnels.size(), 2u);
  // An elapsed time of 0.005 lies before the first spike tick at 0.035 and the first pushed ring
  // at 0.045.
  EXPECT_EQ(models().size(), 2u);  // no pushed ring, no spike yet
  auto engine = replay();
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const CEffectModel& ring = *funnels[i];
    // Each ring takes one draw for its turn, and these must be the first draws after the seed. A
    // new draw earlier in the constructor or the update would shift both expected angles.
    const float q = std::numbers::pi_v<float> / 4 * engine.r();
    EXPECT_EQ(ring.pass_id, 5);
    EXPECT_EQ(ring.model.segments(), 16u);
    // The funnels sit behind the hit point: (1, 2, 3) less 2.25 times (0.6, 0, 0.8) is (-0.35, 2,
    // 1.2).
    expect_vec(ring.base.position, p - 2.25f * d);
    // The ring starts with no width and a length of 3, then opens towards 4 on each axis at s = 2.
    expect_vec(ring.base.scale, D3DXVECTOR3(0, 3, 0));
    EXPECT_EQ(ring.channels.scale.ease, EaseSqrt);
    expect_vec(ring.channels.scale.a, D3DXVECTOR3(2 * s, 2 * s, 2 * s));
    EXPECT_EQ(ring.channels.rotation.ease, EaseLinear);
    EXPECT_FLOAT_EQ(ring.channels.rotation.a[0], i == 0 ? q : -q);
    EXPECT_EQ(ring.base.first_colour, 0x64FFFFFFu);
    EXPECT_EQ(ring.base.last_colour, 0x64C83232u);
    EXPECT_FLOAT_EQ(ring.base.uv[1], 0.01f);
    EXPECT_FLOAT_EQ(ring.base.uv[2], 2.0f);
    EXPECT_FLOAT_EQ(ring.channels.opacity.a[0], 0.3f);
    EXPECT_FLOAT_EQ(ring.channels.opacity.b[0], 0.4f);
    EXPECT_EQ(ring.align_to_axis, 1);
    expect_vec(ring.axis, d);
  }
  delete thrust;
}

TEST_F(HitThrust2, TheCoolFlagPicksTheColdColours) {
  // Colours are packed as alpha, red, green, blue. Within a variant the spike's two colours differ
  // in alpha alone, 0x32 rising to 0x64, while the flag swaps a red-heavy hue for a blue-heavy
  // one.
  const struct {
    uint8_t cool;
    uint32_t funnel_rim, spike_first, spike_last, disc;
  } cases[] = {{0, 0x64C83232u, 0x32C85032u, 0x64C85032u, 0x64C89664u},
               {1, 0x643232C8u, 0x3287CDEBu, 0x6487CDEBu, 0x646464C8u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cool));
    // Discs come from the trace and meshes from the table, so both have to be emptied between
    // cases or the counts of one would run into the next.
    trace.clear();
    auto* thrust = new CHitThrust2(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), c.cool, 1.0f);
    advance(thrust, 0.04);  // the funnels and one spike
    ASSERT_EQ(models_of(kFunnelLife).size(), 2u);
    EXPECT_EQ(models_of(kFunnelLife)[1]->base.last_colour, c.funnel_rim);
    ASSERT_EQ(models_of(kSpikeLife).size(), 1u);
    EXPECT_EQ(models_of(kSpikeLife)[0]->base.first_colour, c.spike_first);
    EXPECT_EQ(models_of(kSpikeLife)[0]->base.last_colour, c.spike_last);
    const auto discs = showing("circle_11");
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0].params.colour, c.disc);
    // Both variants push the same blue rings.
    advance(thrust, 0.01);
    // The clock is now at 0.05, past the ring tick at 0.045 but short of the second spike at 0.07.
    ASSERT_EQ(models_of(kPushedLife).size(), 1u);
    EXPECT_EQ(models_of(kPushedLife)[0]->base.last_colour, 0x641E91FFu);
    delete thrust;
    ClearEffects();
  }
}

TEST_F(HitThrust2, TheSpikeCountIsTestedOncePerUpdate) {
  // The limit of four is looked at before an update's ticks are made, not between them. Steps of
  // 0.01 stop after the tick at 0.14, but a single step to 0.3 makes the eight ticks up to 0.28.
  // The last case enters its long step still under four, so it also receives every tick due.
  const struct {
    const char* name;
    std::vector<double> steps;
    int32_t spikes;
  } cases[] = {
      {"short steps stop at four", std::vector<double>(30, 0.01), 4},
      {"one long step makes every tick's", {0.3}, 8},
      {"three below the limit, then a long step", {0.1, 0.2}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    auto* thrust = new CHitThrust2(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), 0, 1.0f);
    // The steps add up to 0.3 s in all three cases, short of the thrust's end at 0.35, so the end
    // never cuts a count.
    for (double step : c.steps) advance(thrust, step);
    EXPECT_EQ(thrust->spikes, c.spikes);
    EXPECT_EQ(models_of(kSpikeLife).size(), static_cast<size_t>(c.spikes));
    EXPECT_EQ(showing("circle_11").size(), static_cast<size_t>(c.spikes));
    delete thrust;
    ClearEffects();
  }
}

TEST_F(HitThrust2, ASpikeCollapsesToALineAlongTheDirection) {
  const D3DXVECTOR3 p(0, 1, 0), d(0, 0, -1);
  const float s = 1.5f;
  auto* thrust = new CHitThrust2(p, d, 0, s);
  // Landing on the tick exactly is enough to make the first spike.
  advance(thrust, 0.035);
  const auto spikes = models_of(kSpikeLife);
  ASSERT_EQ(spikes.size(), 1u);
  const CEffectModel& spike = *spikes[0];
  expect_vec(spike.base.position, p);
  // The spike begins flat, 1.5 across with no length, and ends with no width and a length of 9.
  expect_vec(spike.base.scale, D3DXVECTOR3(s, 0, s));
  expect_vec(spike.channels.scale.a, D3DXVECTOR3(0, 6 * s, 0));
  EXPECT_EQ(spike.channels.uv.func, TweenColor);
  EXPECT_EQ(spike.channels.uv.a[2], 1.0f);
  EXPECT_EQ(spike.channels.uv.a[3], 1.0f);
  expect_vec(spike.axis, d);
  const auto discs = showing("circle_11");
  ASSERT_EQ(discs.size(), 1u);
  EXPECT_EQ(discs[0].class_name, "CPrimitive");
  EXPECT_FLOAT_EQ(discs[0].size.a[0], 1.3f * s);
  // The disc lives twice as long as the spike it comes with.
  EXPECT_DOUBLE_EQ(discs[0].lifetime, 0.4);
  delete thrust;
}

TEST_F(HitThrust2, PushedRingsStopMovingAndCloseAtTheEnd) {
  const D3DXVECTOR3 p(2, 0, 0), d(1, 0, 0);
  const float s = 1.0f;
  auto* thrust = new CHitThrust2(p, d, 0, s);
  // Ticks at 0.045 and 0.09, both at the update's elapsed time.
  EXPECT_TRUE(advance(thrust, 0.1));
  auto rings = models_of(kPushedLife);
  ASSERT_EQ(rings.size(), 2u);
  // The share of the life gone sets both distance and width: 0.1 / 0.35 is about 0.286, which puts
  // the rings 0.857 out, at x = 2.857, and makes them about 1.69 across.
  const float f = 0.1f / 0.35f;
  for (const CEffectModel* ring : rings) {
    expect_vec(ring->base.position, p + 3 * s * f * d);
    const float across = 2 * s * std::sqrt(1 - f);
    expect_vec(ring->channels.scale.a, D3DXVECTOR3(across, 2, across));
    EXPECT_GE(ring->base.rotation, 0.0f);
    EXPECT_LT(ring->base.rotation, 2 * std::numbers::pi_v<float>);
  }
  // Each ring draws its own starting turn, even when two are made in one update.
  EXPECT_NE(rings[0]->base.rotation, rings[1]->base.rotation);
  // Past 0.35 s the rings sit 3 s out and close across the direction; that
  // update is the last.
  EXPECT_FALSE(advance(thrust, 0.3));
  rings = models_of(kPushedLife);
  // The clock stands at 0.4, which covers eight ticks, the last at 0.36; two were made before. The
  // share of life has to be held at 1 here, since 0.4 / 0.35 would push the rings beyond 3 and
  // take the root of a negative number.
  ASSERT_EQ(rings.size(), 8u);
  // The first two rings are skipped because they keep the place and width they were made with.
  for (size_t i = 2; i < rings.size(); ++i) {
    expect_vec(rings[i]->base.position, p + 3 * s * d);
    expect_vec(rings[i]->channels.scale.a, D3DXVECTOR3(0, 2, 0));
  }
  delete thrust;
}

TEST_F(HitThrust2, ItEndsInTheUpdateReachingItsLife) {
  auto* thrust = new CHitThrust2(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), 1, 1.0f);
  // Three frames bring the clock to 0.3 and the fourth, at 0.4, passes 0.35.
  EXPECT_EQ(frames_until_gone(thrust, 0.1), 4);
}

TEST_F(HitThrust2, TheAngleSpawnersThrustAlongTheAngle) {
  const float a = 0.7f;
  SpawnHitThrust2Warm(D3DXVECTOR3(1, 2, 3), 2.0f, a);
  SpawnHitThrust2Cool(D3DXVECTOR3(1, 2, 3), 3.0f, a);
  const auto thrusts = in_table<CHitThrust2>();
  ASSERT_EQ(thrusts.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(thrusts[i]->cool, i);
    // The angle is measured from +z towards +x, so 0.7 gives about (0.644, 0, 0.765).
    EXPECT_FLOAT_EQ(thrusts[i]->direction.x, std::sin(a));
    EXPECT_EQ(thrusts[i]->direction.y, 0.0f);
    EXPECT_FLOAT_EQ(thrusts[i]->direction.z, std::cos(a));
  }
  // These spawners pass the size on unchanged, while the ones that take a request halve it.
  EXPECT_EQ(thrusts[0]->size, 2.0f);
  EXPECT_EQ(thrusts[1]->size, 3.0f);
}

}  // namespace hit_thrust2_test
