// The explosion: its flash by strength, the parts of its first step, its
// colour sets, its wind pairs over time and the factory's explosion.
#include "effect/catalogue/explosion/explosion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "explosion_fixture.h"

namespace explosion_test {

using efEffect::CExplosion;

class Explosion : public explosion_fixture_t {};

constexpr float kAt[3] = {1.0f, 2.0f, 3.0f};
constexpr float kTwoPi = 6.2831855f;

TEST_F(Explosion, FlashStrengthSetsTheGlowAndRingAlphasAndAboveOneIsFull) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Alphas scale with strength and drop the fraction: 0.3 × 255 = 76.5 gives 0x4C (76), and 0.3 ×
  // 60 = 18 gives 0x12. Strength 1.5 is held to the values of 1. NaN must count as no flash, as it
  // does in a "greater than zero" test, since comparisons with NaN are false.
  const struct {
    float strength;
    bool flash;
    uint32_t glow;
    uint32_t rim;
  } cases[] = {{0.0f, false, 0, 0},    {0.3f, true, 0x4C, 0x12}, {1.0f, true, 0xFF, 0x3C},
               {1.5f, true, 0xFF, 0x3C}, {-1.0f, false, 0, 0},   {nan, false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strength);
    ClearEffects();
    trace.clear();
    new CExplosion(kAt, 2.0f, 0, c.strength, 1);
    frames.step(0.0);
    const auto glows = items("circle_11");
    std::vector<CEffectModel*> rings;
    // The three turning bands are one-row meshes too, so the flash ring is told apart by facing
    // the camera.
    for (CEffectModel* m : meshes(1))
      if (m->face_camera) rings.push_back(m);
    ASSERT_EQ(glows.size(), c.flash ? 1u : 0u);
    ASSERT_EQ(rings.size(), c.flash ? 1u : 0u);
    // Without a flash both lists are empty, and indexing them below would be out of bounds.
    if (!c.flash) continue;
    EXPECT_EQ(glows[0].params.colour, c.glow << 24 | 0xC86432u);
    EXPECT_FLOAT_EQ(glows[0].size.a[0], 3.3f);
    EXPECT_EQ(glows[0].lifetime, 1.05);
    EXPECT_EQ(rings[0]->base.first_colour, c.glow << 24 | 0xC86432u);
    // The ring starts at the glow's alpha and ends at its own, lower one; at full strength that is
    // 0xFF down to 0x3C.
    EXPECT_EQ(rings[0]->base.last_colour, c.rim << 24 | 0x6464C8u);
    EXPECT_FLOAT_EQ(rings[0]->channels.scale.a[0], 6.6f);
    EXPECT_EQ(rings[0]->lifetime, 0.9);
  }
}

TEST_F(Explosion, TheFirstStepBuildsSixScrollingDomesAShockRingAndThreeTurningBands) {
  // Must be taken before the explosion is made, or its sequence would not line up with the bands'
  // draws.
  auto replay = this->replay();
  const float size = 2.0f;
  // Strength 0 leaves out the flash ring, so meshes(1) further down finds the bands alone.
  new CExplosion(kAt, size, 0, 0.0f, 7);
  frames.step(0.0);
  const explosion_colours_t& c = ExplosionColours(7);

  // Domes by their scroll rate: the dark two in pass 2 scroll down.
  auto domes = meshes(16);
  ASSERT_EQ(domes.size(), 6u);
  // Sorting by scroll rate frees the test from the table's order. The six rates differ, so the
  // match is unambiguous, but the expected rows must stay in ascending order.
  std::sort(domes.begin(), domes.end(),
            [](const CEffectModel* a, const CEffectModel* b) { return a->channels.uv.a[1] < b->channels.uv.a[1]; });
  const struct {
    float rate;
    int32_t pass;
    uint32_t colour;
  } expected[] = {{-0.8f, 2, 0x64000000u}, {-0.4f, 2, 0x7D000000u}, {1.0f, 5, c.inner},
                  {1.2f, 5, c.shock},      {1.4f, 5, c.band},       {1.6f, 5, c.outer}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const CEffectModel& dome = *domes[i];
    EXPECT_EQ(dome.channels.uv.a[1], expected[i].rate);
    EXPECT_EQ(dome.channels.uv.a[3], expected[i].rate);
    EXPECT_EQ(dome.channels.uv.a[0], 0.1f);
    EXPECT_EQ(dome.channels.uv.func, TweenVec4Rate);
    EXPECT_EQ(dome.pass_id, expected[i].pass);
    EXPECT_EQ(dome.base.first_colour, expected[i].colour);
    // The end colour keeps the RGB and clears the alpha, so a dome fades out without shifting hue.
    EXPECT_EQ(dome.base.last_colour, expected[i].colour & 0x00FFFFFFu);
    EXPECT_EQ(dome.base.uv[3], 3.0f);
    EXPECT_EQ(dome.channels.scale.ease, EaseSqrt);
    EXPECT_EQ(dome.channels.scale.a[1], size);
    EXPECT_EQ(dome.channels.opacity.b[0], 0.6f);
    EXPECT_EQ(dome.lifetime, 1.5);
  }

  const auto shock = items("circle_18");
  ASSERT_EQ(shock.size(), 1u);
  EXPECT_EQ(shock[0].params.colour, c.shock);
  EXPECT_EQ(shock[0].params.size[0], 0.0f);
  EXPECT_FLOAT_EQ(shock[0].size.a[0], 1.6f * size);
  EXPECT_EQ(shock[0].lifetime, 1.5);
  EXPECT_EQ(shock[0].opacity.b[0], 0.7f);

  // Bands by height: band i stands (5 − i) / 5 × size high, turned at random
  // (one draw each, in order) and then by (i − 1) π/10.
  auto bands = meshes(1);
  ASSERT_EQ(bands.size(), 3u);
  // At size 2 the heights are 2, 1.6 and 1.2. Tallest first is also the order in which the bands
  // drew their turns, which the replay in the loop depends on.
  std::sort(bands.begin(), bands.end(),
            [](const CEffectModel* a, const CEffectModel* b) { return a->base.scale[1] > b->base.scale[1]; });
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const CEffectModel& band = *bands[static_cast<size_t>(i)];
    const float theta = kTwoPi * replay.r();
    EXPECT_EQ(band.model.segments(), 12u);
    EXPECT_FLOAT_EQ(band.base.scale[1], (5.0f - static_cast<float>(i)) / 5.0f * size);
    EXPECT_EQ(band.base.rotation, theta);
    // Band 0 turns back by π/10, band 1 stays at its random angle and band 2 turns forward by
    // π/10.
    EXPECT_FLOAT_EQ(band.channels.rotation.a[0], theta + static_cast<float>(i - 1) * 0.31415927f);
    EXPECT_EQ(band.base.first_colour, c.band & 0x00FFFFFFu);
    EXPECT_EQ(band.base.last_colour, 0x78000000u | (c.band & 0x00FFFFFFu));
    EXPECT_EQ(band.channels.scale.a[0], size);
    EXPECT_FLOAT_EQ(band.channels.scale.a[1], 0.5f * band.base.scale[1]);
  }
}

TEST_F(Explosion, ColourTypesOutsideOneFourFiveAndSevenShareTheGreenSet) {
  // Types 2, 3 and 6 lie between the types with their own sets, so a plain range check could not
  // pass. The last value is what -1 becomes as an unsigned type.
  for (uint32_t type : {0u, 2u, 3u, 6u, 8u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(ExplosionColours(type).shock, 0xC864FA14u);
    EXPECT_EQ(ExplosionColours(type).puff, 0x64145014u);
  }
  EXPECT_EQ(ExplosionColours(1).shock, 0xC8C86432u);
  EXPECT_EQ(ExplosionColours(4).band, 0xFAC86432u);
  EXPECT_EQ(ExplosionColours(5).outer, 0x7D28143Cu);
  EXPECT_EQ(ExplosionColours(7).inner, 0x646464C8u);
}

TEST_F(Explosion, ItLaysAWindPairPerTenthOfASecondSoundsOnceAndEndsAtThreeQuarters) {
  // Created before the explosion so that it catches the sounds of the first step.
  effect_test::sound_recorder_t sounds;
  auto replay = this->replay();
  const float size = 2.0f;
  auto* explosion = new CExplosion(kAt, size, 1, 0.0f, 1);
  frames.step(0.0);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef929b", "ef078b", "ef079"}));
  EXPECT_EQ(traced("wind_00"), 0u);
  // A step over 0.1 and 0.2 lays two pairs.
  frames.step(0.25);
  ASSERT_EQ(traced("wind_00"), 4u);
  // Discards one draw per band so that the replay reaches the first wind pair. Another random part
  // in the first step would need another skip here.
  for (int i = 0; i < 3; ++i) replay.w();  // the bands' turns
  // The lifetime is drawn before the size, and both pictures of a pair share the two draws. At
  // size 2, s falls between 2.7 and 3.6.
  const double lifetime = 1.4 + 0.4 * replay.t();
  const float s = (0.9f + 0.3f * replay.r()) * 1.5f * size;
  const auto winds = items("wind_00");
  const explosion_colours_t& c = ExplosionColours(1);
  EXPECT_EQ(winds[0].pass, 5);
  EXPECT_EQ(winds[0].lifetime, lifetime);
  EXPECT_EQ(winds[0].params.colour, 0x64000000u | (c.band & 0x00FFFFFFu));
  EXPECT_FLOAT_EQ(winds[0].params.size[0], 0.2f * s);
  EXPECT_FLOAT_EQ(winds[0].size.a[0], s);
  EXPECT_EQ(winds[1].pass, 2);
  EXPECT_EQ(winds[1].lifetime, lifetime);
  EXPECT_EQ(winds[1].params.colour, c.puff);
  EXPECT_FLOAT_EQ(winds[1].size.a[0], 1.2f * s);

  // Reaching 0.5 s passes 0.3, 0.4 and 0.5, so three pairs take the count from 4 to 10. The next
  // step, to 0.75 s, passes 0.6 and 0.7 and still lays those two pairs although the explosion ends
  // in it: 14.
  frames.step(0.25);
  EXPECT_EQ(traced("wind_00"), 10u);
  EXPECT_TRUE(live(explosion));
  frames.step(0.25);
  EXPECT_FALSE(live(explosion));
  EXPECT_EQ(traced("wind_00"), 14u);
  // Built once: the parts of the first step only.
  EXPECT_EQ(meshes(16).size(), 6u);
  EXPECT_EQ(traced("circle_18"), 1u);
  EXPECT_EQ(sounds.names().size(), 3u);
}

TEST_F(Explosion, TheFactoryExplosionFlaresAndStartsAFullFlashTypeOneExplosion) {
  // Both ids must build the same thing, so one set of expectations serves them.
  for (int32_t id : {264, 383}) {
    SCOPED_TRACE(id);
    ClearEffects();
    trace.clear();
    EffectRequest request;
    request.size = 3.0f;
    request.position[0] = 4.0f;
    request.position[2] = -2.0f;
    const auto made = create<CExplosion>(request, id);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->size, 3.0f);
    EXPECT_EQ(made[0]->flash, 1.0f);
    EXPECT_EQ(made[0]->colour_type, 1u);
    EXPECT_EQ(made[0]->sound, 1u);
    EXPECT_EQ(made[0]->position, D3DXVECTOR3(4.0f, 0.0f, -2.0f));
    const auto glow = items("circle_11");
    // One glow, although a full flash adds a "circle_11" of its own: that one comes with the
    // explosion's first step, and no frame is stepped here. The glow and flares checked are those
    // laid at creation.
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_EQ(glow[0].params.colour, 0xC8C85032u);
    EXPECT_EQ(glow[0].size.a[0], 6.0f);
    EXPECT_EQ(glow[0].lifetime, 0.7);
    const auto flares = items("ball_03");
    ASSERT_EQ(flares.size(), 2u);
    for (const auto& flare : flares) {
      EXPECT_FLOAT_EQ(flare.params.size[0], 0.84f);
      EXPECT_EQ(flare.params.colour, 0xFFC86432u);
      EXPECT_EQ(flare.lifetime, 0.66);
      EXPECT_EQ(flare.opacity.a[0], 0.1f);
      EXPECT_EQ(flare.opacity.b[0], 0.8f);
    }
  }
}

}  // namespace explosion_test
