// The whirling blow's end, swirls and streaks, its colour variants, and the
// factory's blow.
#include "effect/catalogue/whirling_blow/whirling_blow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/meshes/mesh_effect.h"
#include "whirl_fixture.h"

namespace whirling_blow_test {

using efEffect::CRotateBlow;

// Drives whirling blows with hand-picked steps and counts the swirls ("wind_00") and streaks
// ("spark_ball") they leave in the trace. Items pile up in the trace, so a test clears it before a
// step whose output it wants to count alone. The rings and bands are read from the effect table
// instead, where they are already present once the constructor returns. Sounds need a recorder
// that exists before the blow is made.
class WhirlingBlow : public whirl_test::whirl_fixture_t {};

TEST_F(WhirlingBlow, ABlowOfAtMostThreeTenthsEndsInItsFirstStepBeforeAnySwirlOrStreak) {
  for (const double duration : {0.3, 0.1}) {
    SCOPED_TRACE(duration);
    trace.clear();
    // The blow is over at its duration less 0.3 s. For 0.3 that is an age of 0 and for 0.1 it is
    // already past, so the zero step below ends both.
    auto* blow = new CRotateBlow(D3DXVECTOR3(0, 0, 0), 1, duration, 1.0f, 2.0f);
    frames.step(0.0);
    EXPECT_FALSE(live(blow));
    EXPECT_TRUE(showing("wind_00").empty());
    EXPECT_TRUE(showing("spark_ball").empty());
  }
}

TEST_F(WhirlingBlow, EachMultipleCrossedMakesOneSwirlAtItsOwnHeight) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float r = 2.0f;
  const double duration = 0.9;
  auto* blow = new CRotateBlow(p, 1, duration, 1.0f, r);
  frames.step(0.0);
  trace.clear();
  // e from 0 to 0.06, then one long step to 0.26: 2 swirls, then 8.
  const struct {
    // Swirls fall on multiples of 0.025 s: 0.06 passes 0.025 and 0.05, and 0.26 passes eight more,
    // up to 0.25.
    double step;
    size_t swirls;
  } steps[] = {{0.06, 2}, {0.2, 8}};
  double e = 0.0;
  for (const auto& s : steps) {
    e += s.step;
    frames.step(s.step);
    const auto swirls = showing("wind_00");
    ASSERT_EQ(swirls.size(), s.swirls);
    for (size_t i = 0; i < swirls.size(); ++i) {
      // Heights are spaced from the age before the step, not from the multiple that was crossed,
      // and e already includes the step, so it is taken off again. For the second swirl of the
      // long step f = (0.025 + 0.06) / 0.9 = 0.0944, which puts it at 2 + 4 * 0.0944 + 1 = 3.378.
      const double f = (0.025 * static_cast<double>(i) + e - s.step) / duration;
      EXPECT_NEAR(swirls[i].params.position[1], p.y + 2.0f * r * static_cast<float>(f) + 1.0f, 1e-5) << i;
      EXPECT_EQ(swirls[i].params.position[0], p.x);
      EXPECT_EQ(swirls[i].params.position[2], p.z);
    }
    // Without this the second round would count the first two swirls again.
    trace.clear();
  }
  EXPECT_TRUE(live(blow));
}

TEST_F(WhirlingBlow, StreaksStopAtHalfTheDurationAndTheBlowEndsThreeTenthsEarly) {
  auto* blow = new CRotateBlow(D3DXVECTOR3(0, 0, 0), 0, 0.9, 1.0f, 2.0f);
  frames.step(0.0);
  frames.step(0.06);
  EXPECT_EQ(showing("spark_ball").size(), 6u);  // one per 0.01 s
  for (int i = 0; i < 8; ++i) frames.step(0.05);  // e = 0.46: past half the duration
  trace.clear();
  frames.step(0.05);
  EXPECT_TRUE(showing("spark_ball").empty());
  // Between 0.46 and 0.51 s lie the multiples 0.475 and 0.5, so swirls go on after the streaks
  // have stopped at 0.45.
  EXPECT_EQ(showing("wind_00").size(), 2u);
  EXPECT_TRUE(live(blow));  // e = 0.51
  frames.step(0.05);
  EXPECT_TRUE(live(blow));  // e = 0.56
  frames.step(0.05);
  EXPECT_FALSE(live(blow));  // e = 0.61 ≥ 0.6
}

TEST_F(WhirlingBlow, TheVariantColoursTheBandsTheGroundRingsAndTheStreaks) {
  const struct {
    uint8_t variant;
    uint32_t band_first, band_last, ring_inner, streak_rgb;
  } cases[] = {
      {0, 0xFFC83232u, 0x32C83232u, 0x64DC4B4Bu, 0xC84146u},
      {1, 0xFF3232C8u, 0x323232C8u, 0x644B4BDCu, 0x4641C8u},
      {7, 0xFF3232C8u, 0x323232C8u, 0x644B4BDCu, 0x4641C8u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.variant));
    ClearEffects();
    trace.clear();
    new CRotateBlow(D3DXVECTOR3(0, 0, 0), c.variant, 0.9, 1.0f, 2.0f);
    // No frame has run yet, so these four come from the constructor, and the index checks below
    // rely on their order: bands first, then ground rings.
    const auto models = in_table<CEffectModel>();
    ASSERT_EQ(models.size(), 4u);  // two bands, two ground rings
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(models[i]->base.first_colour, c.band_first);
      EXPECT_EQ(models[i]->base.last_colour, c.band_last);
      // The two bands lean by the same angle to opposite sides, 0.3 of a half turn or 54 degrees.
      EXPECT_EQ(models[i]->channels.rotation.a[0], i == 0 ? 0.9424778f : -0.9424778f);
      EXPECT_EQ(models[2 + i]->base.first_colour, c.ring_inner);
    }
    // The second ground ring starts 0.05 s after the blow.
    EXPECT_EQ(models[3]->elapsed, -0.05);
    frames.step(0.0);
    frames.step(0.02);
    const auto streaks = showing("spark_ball");
    ASSERT_EQ(streaks.size(), 2u);
    for (const auto& s : streaks) {
      EXPECT_EQ(s.params.colour & 0xFFFFFFu, c.streak_rgb);
      // The alpha of a streak varies from 160 to 239, so it is checked as a range and masked out
      // of the colour comparison.
      EXPECT_GE(s.params.colour >> 24, 160u);
      EXPECT_LT(s.params.colour >> 24, 240u);
    }
  }
}

TEST_F(WhirlingBlow, TheFactoryBlowIsBlueWithGroundFlashesAndItsSounds) {
  for (const int32_t id : {205, 256, 257}) EXPECT_TRUE(EffectIdLive(id)) << id;
  effect_test::sound_recorder_t sounds;
  EffectRequest request;
  request.position[0] = 4.0f;
  request.size = 3.0f;
  const auto blows = create<CRotateBlow>(request, 205);
  ASSERT_EQ(blows.size(), 1u);
  EXPECT_EQ(blows[0]->variant, 1);
  EXPECT_EQ(blows[0]->size, 1.0f);
  // The request's size goes to the ring size only; the blow's own size stays 1.
  EXPECT_EQ(blows[0]->ring_size, 3.0f);
  EXPECT_EQ(blows[0]->duration, 0.9);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef909", "ef933", "ef044", "ef703", "ef061", "ef810"}));
  const auto rings = showing("circle_11");
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].params.colour, 0x646464C8u);
  EXPECT_EQ(rings[1].start_delay, 0.08);
  const auto glow = showing("circle_04");
  ASSERT_EQ(glow.size(), 1u);
  EXPECT_EQ(glow[0].size.a[0], 2.0f * rings[0].size.a[0]);
  // The last "ef810" comes 0.3 s later.
  frames.run(10, 0.035);
  // Ten frames of 0.035 s reach 0.35 s, enough for the delayed sound, which waits in the effect
  // table and needs frames to run.
  EXPECT_EQ(sounds.names().size(), 7u);
  EXPECT_EQ(sounds.names().back(), "ef810");
}

}  // namespace whirling_blow_test
