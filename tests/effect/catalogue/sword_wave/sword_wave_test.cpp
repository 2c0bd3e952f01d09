// The sword skill wave: its three ring waves, the streaks from its line, the
// arcs of the strong form, and sizes that would mirror, flatten or break it.
#include "effect/catalogue/sword_wave/sword_wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../fire_storm/storm_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace sword_wave_test {

using efEffect::CSwordSkill;

// Steps the sword skill wave through chosen frame times and counts what each step adds: ring
// models in the effect table, glows, circles and streaks in the trace, and arcs for the strong
// form. Much of it concerns crossing a time threshold once, whether the frames are short or one
// frame spans several thresholds. The rest feeds sizes that are small, zero, negative or not
// finite, and checks that the wave stays bounded and ends. Tests look at the wave's members while
// it is live, since it leaves the table by itself when its time is up.
class SwordWave : public storm_test::storm_fixture_t {
 protected:
  // Heading 0 points along +z. The height is 2.5 times the size, so size 4 gives the H = 10 used
  // in the streak test.
  CSwordSkill* make(float size, uint8_t bolts = 0) {
    return new CSwordSkill(D3DXVECTOR3(0, 0, 0), 0.0f, bolts, size, 2.5f * size);
  }
};

TEST_F(SwordWave, ThreeWavesComeAtTheFirstThreeTenthsAndNoMoreOnLongSteps) {
  const struct {
    std::vector<double> steps;
    uint32_t waves;
    bool live;
  } cases[] = {
      {{0.05, 0.05}, 1, true}, {{0.05, 0.05, 0.1}, 2, true},
      {{0.35}, 3, true},       {{0.15, 0.3}, 3, true},
      {{1.0}, 3, false},       {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 3, false},
  };
  // The waves fall due at 0.1, 0.2 and 0.3 s. One step of 0.35 s must make all three, and steps of
  // 0.15 and 0.3 s make one and then two. The wave is still live at 0.45 s and gone by 0.6 s,
  // without a fourth.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps.size() * 10 + c.waves);
    ClearEffects();
    CSwordSkill* wave = make(4.0f);
    frames.step(0.0);
    for (double step : c.steps) frames.step(step);
    // Each wave: a ring model, a "ball_02" glow and a "circle_11" circle.
    EXPECT_EQ(traced("ball_02"), c.waves);
    EXPECT_EQ(traced("circle_11"), c.waves);
    EXPECT_EQ(live(wave), c.live);
    // The pointer is read just for cases that end with a live wave, because the object may no
    // longer exist in the others.
    if (c.live) {
      EXPECT_EQ(wave->wave_count, c.waves);
    }
    trace.clear();
  }
}

TEST_F(SwordWave, BelowSizeTwoTheWaveIsMirroredOrFlatAndNeverCulled) {
  for (float s : {1.0f, 2.0f, 0.0f, 4.0f}) {
    SCOPED_TRACE(s);
    ClearEffects();
    trace.clear();
    make(s);
    frames.step(0.0);
    frames.step(0.1);
    const auto models = in_table<CEffectModel>();
    ASSERT_EQ(models.size(), 1u);
    const CEffectModel& ring = *models[0];
    // A negative scale on one axis reverses the winding of the triangles, so with culling on a
    // mirrored ring would lose the faces it should show.
    EXPECT_EQ(ring.back_face_culling, 0);
    // The depth is the size less 2: size 4 gives 2, size 2 gives a flat 0, size 1 gives -1 and
    // size 0 gives -2. The negative values are kept and not clamped.
    EXPECT_EQ(ring.base.scale[2], s - 2.0f);
    EXPECT_EQ(ring.channels.scale.a[2], s - 2.0f);
    EXPECT_EQ(ring.channels.scale.a[1], 2.5f * s);
    EXPECT_EQ(ring.channels.scale.ease, EaseSineBump);
    EXPECT_EQ(ring.base.uv[2], 3.0f);
    EXPECT_EQ(ring.channels.uv.func, TweenVec4Rate);
    EXPECT_EQ(ring.channels.uv.a[0], 0.5f);
    EXPECT_EQ(ring.base.first_colour, 0x006464C8u);
    EXPECT_EQ(ring.base.last_colour, 0x786464C8u);
    for (const auto& item : trace.items()) {
      if (picture(item) == "ball_02") {
        // The glow follows the same rule with its sign: for size 1 it is 1.5 * -1 = -1.5 on this
        // axis.
        EXPECT_EQ(item.params.size[1], 1.5f * (s - 2.0f));
      }
      if (picture(item) == "circle_11") {
        EXPECT_EQ(item.params.size[1], s - 2.0f);
        EXPECT_EQ(item.size.a[1], 1.2f * (s - 2.0f));
        EXPECT_EQ(item.size.ease, EaseSqrt);
      }
    }
    EXPECT_EQ(traced("ball_02"), 1u);
  }
}

TEST_F(SwordWave, StreaksStartOnTheStepReachingATenthWithThatStepsEarlierTicks) {
  CSwordSkill* wave = make(4.0f);
  frames.step(0.0);
  // The ticks at 0.02 to 0.08 pass in this step without a streak. They are used up and not made
  // good later, which is why the next step adds just two.
  frames.step(0.09);
  EXPECT_EQ(traced("effect06"), 0u);
  frames.step(0.031);  // reaches 0.121: the ticks at 0.10 and 0.12
  EXPECT_EQ(traced("effect06"), 2u);
  ClearEffects();
  trace.clear();
  wave = make(4.0f);
  frames.step(0.0);
  frames.step(0.121);  // ticks 0.02 … 0.12, all emitted though four lie before 0.1
  EXPECT_EQ(traced("effect06"), 6u);
  for (const auto& streak : trace.items()) {
    if (picture(streak) != "effect06") continue;
    // On the wave's line (the heading is +z, the centre 4 ahead), within
    // 0.9 S of the centre, flying up to 0.6 … 0.9 H.
    EXPECT_EQ(streak.params.position[0], 0.0f);
    // For size 4 the streaks start between z = 0.4 and z = 7.6, so none begins behind the wave's
    // origin.
    EXPECT_LE(std::fabs(streak.params.position[2] - 4.0f), 0.9f * 4.0f);
    EXPECT_GE(streak.position.a[1], 0.6f * 10.0f);
    EXPECT_LT(streak.position.a[1], 0.9f * 10.0f);
    EXPECT_EQ(streak.position.func, TweenVec3);
    EXPECT_GE(streak.lifetime, 0.2);
    EXPECT_LT(streak.lifetime, 0.3);
  }
  EXPECT_TRUE(live(wave));
}

TEST_F(SwordWave, TheStrongFormThrowsThreeArcsOnceAtATenthUnlessTheSizeIsZero) {
  const struct {
    float size;
    uint8_t bolts;
    double start;  // elapsed set from outside before the first update
    size_t arcs;
  } cases[] = {
      {2.0f, 1, 0.0, 3}, {2.0f, 0, 0.0, 0}, {2.0f, 1, 0.2, 0}, {0.0f, 1, 0.0, 0}, {1e-30f, 1, 0.0, 3},
  };
  // The arcs belong to the moment when 0.1 s is crossed. A wave whose elapsed time is set to 0.2
  // beforehand has passed it and throws none. Size 0 throws none either, while 1e-30 still gives
  // three, so the test is for exactly zero and not for small sizes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size + c.bolts * 10 + c.start * 100);
    ClearEffects();
    effect_test::sound_recorder_t sounds;
    CSwordSkill* wave = make(c.size, c.bolts);
    wave->elapsed = c.start;
    frames.step(0.0);
    frames.step(0.11);
    frames.step(0.11);
    const auto arcs = in_table<CLightningVolt>();
    EXPECT_EQ(arcs.size(), c.arcs);
    for (const CLightningVolt* arc : arcs) {
      // The segment count must stay within 1 and kBoltMaxSegments even for the 1e-30 size, where a
      // count derived from length alone could fall outside.
      EXPECT_GE(arc->segment_count, 1);
      EXPECT_LE(arc->segment_count, kBoltMaxSegments);
      EXPECT_EQ(arc->pointed_ends, 1);
      EXPECT_EQ(arc->lifetime, 0.5);
    }
    std::vector<std::string> expected{"ef908", "ef933", "ef060"};
    // The three sounds of the wave come first in every case; the two of the arcs follow when arcs
    // are thrown.
    if (c.arcs) expected.insert(expected.end(), {"ef153", "ef931"});
    EXPECT_EQ(sounds.names(), expected);
  }
}

TEST_F(SwordWave, BadSizesAreBoundedAndTheWaveStillEnds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float s : {nan, inf, -inf, -5.0f}) {
    SCOPED_TRACE(s);
    ClearEffects();
    // The heading is infinite as well, so the constructor has to bound all of its float inputs and
    // not the size alone.
    auto* wave = new CSwordSkill(D3DXVECTOR3(0, 0, 0), inf, 1, s, s);
    EXPECT_TRUE(std::isfinite(wave->size));
    EXPECT_GE(wave->size, 0.0f);
    EXPECT_TRUE(std::isfinite(wave->height));
    EXPECT_TRUE(std::isfinite(wave->heading));
    // A life of 0.6 s takes twelve steps of 0.05 s; the thirteenth leaves room for rounding in the
    // sum. A NaN reaching the timing would keep the wave from ending.
    EXPECT_LE(frames_until_gone(wave, 0.05), 13);
  }
}

TEST_F(SwordWave, TheFactoryBuildsItDirectlyWithTheHeightAndFlagOfItsId) {
  const struct {
    int32_t id;
    float height;
    uint8_t bolts;
  } cases[] = {{194, 4.5f, 0}, {195, 7.5f, 1}};
  // The id sets the height factor: 1.5 * 3 = 4.5 for 194 and 2.5 * 3 = 7.5 for 195, which also
  // turns the bolts on. The heading is the first component of the request's facing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    EffectRequest request;
    request.size = 3.0f;
    request.facing[0] = 1.0f;
    const auto made = create<CSwordSkill>(request, c.id);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->height, c.height);
    EXPECT_EQ(made[0]->bolts, c.bolts);
    EXPECT_EQ(made[0]->heading, 1.0f);
    EXPECT_EQ(made[0]->size, 3.0f);
  }
}

}  // namespace sword_wave_test
