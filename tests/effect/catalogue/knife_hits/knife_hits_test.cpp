// The knife flash line's ticks and end, the colours the knife hit derives
// from its colour's alpha, the burst's sparks, and the knife rows of the
// factory.
#include "effect/catalogue/knife_hits/knife_hits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/catalogue/knife_hits/knife_recipe.h"
#include "effect/smoke/concentrate.h"
#include "knife_fixture.h"

namespace knife_hits_test {

using efEffect::CKnifeSkill;

// Spawns the knife effects directly or through CreateEffect and judges them by two records: the
// traced items, looked up by picture name, and the flash lines still in the effect table. Spawning
// alone fills both, so most tests run no frames; only the flash line's own test steps time. The
// trace and the table both outlast a single spawn, which is why a test that compares several
// spawns clears them in between. Delays are read from the items as spawned, not waited for.
class KnifeHits : public knife_test::knife_fixture_t {};

TEST_F(KnifeHits, FlashLinesComeOnePerTickAndNeverMoreThanThree) {
  const struct {
    std::vector<double> steps;
    size_t lines;
    bool live;
  } cases[] = {
      {{0.03}, 0, true},       {{0.05}, 1, true}, {{0.05, 0.04}, 2, true}, {{0.05, 0.04, 0.04}, 3, false},
      {{0.2}, 3, false},  // one long step crosses five multiples
      {{0.07, 1.0}, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps.size());
    trace.clear();
    auto* line = new CKnifeSkill(D3DXVECTOR3(1, 2, 3), 4.0f, 0x78643296u, 0.5f, 0.7f);
    frames.step(0.0);
    // The expected counts follow ticks at multiples of 0.04: 0.05 has passed one, 0.09 two and
    // 0.13 three. The third line also ends the effect, so 0.2 in one step gives three lines and
    // not five, and 0.07 followed by 1.0 gives one and then two more.
    for (double step : c.steps) frames.step(step);
    EXPECT_EQ(live(line), c.live);
    const auto made = items_of("ball_03");
    ASSERT_EQ(made.size(), c.lines);
    for (const auto& item : made) {
      EXPECT_EQ(item.pass, 5);
      EXPECT_EQ(item.lifetime, 0.2);
      // The thickness is a twentieth of the length times the stretch factor: 4 / 20 × 0.7 = 0.14.
      EXPECT_FLOAT_EQ(item.params.size[0], 4.0f / 20.0f * 0.7f);
      EXPECT_EQ(item.params.rotation, 0.5f);
      EXPECT_EQ(item.params.colour, 0x78643296u);
      EXPECT_EQ(item.size.a[0], 4.0f);  // stretches along x while it flattens
      EXPECT_EQ(item.size.a[1], 0.0f);
      EXPECT_EQ(item.params.position[2], 3.0f);
    }
    ClearEffects();
  }
}

TEST_F(KnifeHits, TheHitsAlphasFollowItsColoursAlpha) {
  ASSERT_TRUE(EffectIdLive(157));
  effect_test::sound_recorder_t sounds;
  EffectRequest request;
  request.effect_id = 157;
  request.size = 2.0f;
  EXPECT_EQ(CreateEffect(request), nullptr);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef908", "sb020"}));
  const auto circles = items_of("circle_11");
  ASSERT_EQ(circles.size(), 2u);
  // 0x64 is 100, half of the alpha of 200 from which the flashes and the line below are derived
  // too; the colour's other three bytes pass through unchanged.
  for (const auto& c : circles) EXPECT_EQ(c.params.colour, 0x64643296u);
  EXPECT_EQ(circles[1].start_delay, 0.05);
  const auto flashes = items_of("hit1");
  ASSERT_EQ(flashes.size(), 2u);
  for (const auto& f : flashes) {
    EXPECT_EQ(f.params.colour, 0xA0643296u);  // 4 × ⌊200 / 5⌋ = 160
    EXPECT_EQ(f.size.a[0], 3.2f);
  }
  EXPECT_EQ(flashes[1].start_delay, 0.05);
  const auto made = lines();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->colour, 0x78643296u);  // 3 × 40 = 120
  // The line is six times the request's size of 2.
  EXPECT_FLOAT_EQ(made[0]->size, 12.0f);
  EXPECT_EQ(made[0]->rotation, -0.1f);

  // The burst's streaks take ⌊A / 2⌋.
  trace.clear();
  // Here size and line length are separate arguments, 1 and 5, and the line must take the second
  // one as it is, without scaling it by the first.
  CKnifeSkill* burst_line = SpawnKnifeBurst(D3DXVECTOR3(0, 0, 0), 0xC8643296u, 1.0f, 5.0f, 0.3f);
  ASSERT_NE(burst_line, nullptr);
  EXPECT_EQ(burst_line->colour, 0x78643296u);
  EXPECT_EQ(burst_line->size, 5.0f);
  EXPECT_EQ(burst_line->rotation, 0.3f);
  const auto streaks = items_of("hit2");
  ASSERT_EQ(streaks.size(), 24u);
  for (const auto& s : streaks) EXPECT_EQ(s.params.colour, 0x64643296u);
  EXPECT_EQ(items_of("ball_02").size(), 32u);
}

TEST_F(KnifeHits, PaintsDeriveAlphaFromTheFloorOfAFraction) {
  // 0xC9 is 201, and its half is cut to 100, which is 0x64.
  EXPECT_EQ(KnifePaint(hit_colour(1, 2), 0xC9112233u), 0x64112233u);
  // Shows that the division comes before the multiplication: 4 / 5 is cut to 0, and four times 0
  // is 0. Multiplying first would give 16 / 5 = 3.
  EXPECT_EQ(KnifePaint(hit_colour(4, 5), 0x04112233u), 0x00112233u);
  // 255 / 5 is 51, and three times 51 is 153, or 0x99.
  EXPECT_EQ(KnifePaint(hit_colour(3, 5), 0xFF112233u), 0x99112233u);
  // A fixed colour ignores the hit's colour altogether, its alpha included.
  EXPECT_EQ(KnifePaint(fixed_colour(0x50644BC8u), 0xFF112233u), 0x50644BC8u);
}

TEST_F(KnifeHits, SparksKeepTheirSizesWhateverTheHitSizeOnlyTheirReachScales) {
  const auto sparks_of = [&](float s) {
    ClearEffects();
    trace.clear();
    // Both bursts must draw the same random numbers, otherwise spark i of the small burst could
    // not be compared with spark i of the large one.
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
    SpawnKnifeBurst(D3DXVECTOR3(0, 0, 0), 0xC86464C8u, s, 7.5f * s, 0.0f);
    return items_of("ball_02");
  };
  const auto small = sparks_of(1.0f);
  const auto large = sparks_of(4.0f);
  ASSERT_EQ(small.size(), 32u);
  ASSERT_EQ(large.size(), 32u);
  for (size_t i = 0; i < small.size(); ++i) {
    EXPECT_EQ(small[i].size.a[0], large[i].size.a[0]);
    EXPECT_GE(small[i].size.a[0], 0.15f);
    EXPECT_LT(small[i].size.a[0], 1.2f + 1e-6f);
    EXPECT_EQ(small[i].start_delay, large[i].start_delay);
    EXPECT_GE(small[i].start_delay, 0.0);
    EXPECT_LE(small[i].start_delay, 0.2);
    for (int axis = 0; axis < 3; ++axis) {
      // The reach is 7.5 times the size in both calls, so a size four times larger moves each
      // start point four times as far out, while the spark's own size and delay stay equal.
      EXPECT_NEAR(large[i].params.position[axis], 4.0f * small[i].params.position[axis], 1e-4f);
      // From half to nine tenths of the reach.
      EXPECT_NEAR(small[i].position.a[axis], 1.8f * small[i].params.position[axis], 1e-5f);
    }
  }
}

TEST_F(KnifeHits, TheDelayedBurstStartsEverythingAfterItsDelayWithoutAFlashLine) {
  SpawnKnifeBurstDelayed(D3DXVECTOR3(0, 0, 0), 1.0f, 0.3);
  EXPECT_TRUE(lines().empty());
  for (const auto& spark : items_of("ball_02")) {
    EXPECT_EQ(spark.start_delay, 0.3);
    EXPECT_EQ(spark.params.colour, 0xC86464C8u);
  }
  const auto circles = items_of("circle_30");
  ASSERT_EQ(circles.size(), 3u);
  // The last of the three circles comes 0.1 after the burst's own delay of 0.3.
  EXPECT_NEAR(circles[2].start_delay, 0.4, 1e-12);
  for (const auto& s : items_of("hit2")) {
    EXPECT_EQ(s.params.colour, 0x646464C8u);
    EXPECT_GE(s.start_delay, 0.3);
  }
}

// What each knife row of the factory plays at once and the flash lines it
// leaves in the table.
TEST_F(KnifeHits, TheFactoryRowsSoundsFlashLinesAndLights) {
  const struct {
    int32_t id;
    float angle_degrees;
    std::vector<std::string> sounds;
    std::vector<float> rotations;
    float line_size;  // in request sizes
    size_t gathering_lights;
    size_t delayed_sounds;
  } cases[] = {
      {203, 0, {"ef908", "sb020"}, {-0.1f}, 6.0f, 0, 0},
      {204, 90, {"ef909", "ef933", "ef044", "ef703"}, {1.5707964f}, 7.5f, 0, 0},
      {251, -90, {"ef909", "ef933", "ef044", "ef703"}, {270.0f * 0.01745329f}, 7.5f, 0, 0},
      {636, 0, {"ef909", "ef933", "ef044", "ef703"}, {}, 0, 0, 8},
      {159,
       0,
       {"sb006", "ef908", "ef909", "ef933", "ef044", "ef703"},
       {-1.6707964f, -1.6707964f},
       7.5f,
       0,
       0},
      {398,
       0,
       {"sb006", "ef908", "ef909", "ef933", "ef044", "ef703"},
       {-1.6707964f, -1.6707964f},
       7.5f,
       1,
       0},
      {435, 0, {"ef908", "ef909", "ef933", "ef044"}, {-1.5707964f, -1.5707964f}, 7.5f, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(EffectIdLive(c.id));
    ClearEffects();
    // A new recorder for each row, because the whole list of names is compared and sounds of an
    // earlier row would spoil it.
    effect_test::sound_recorder_t sounds;
    EffectRequest request;
    request.effect_id = c.id;
    request.size = 2.0f;
    // The angle arrives in degrees and the line holds radians. A negative angle is brought into
    // the full turn first, so −90 becomes 270 degrees, about 4.712. Rows with a fixed rotation are
    // given 0 here, and those without a flash line expect an empty list.
    request.parameter2 = effect_word_t::of_float(c.angle_degrees);
    EXPECT_EQ(CreateEffect(request), nullptr);
    EXPECT_EQ(sounds.names(), c.sounds);
    const auto made = lines();
    ASSERT_EQ(made.size(), c.rotations.size());
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_FLOAT_EQ(made[i]->rotation, c.rotations[i]);
      // With a request size of 2 the factor 6 gives a line of 12 and the factor 7.5 one of 15.
      EXPECT_FLOAT_EQ(made[i]->size, c.line_size * 2.0f);
    }
    EXPECT_EQ(in_table<efEffect::CConcentrate>().size(), c.gathering_lights);
    EXPECT_EQ(in_table<CSoundEffect>().size(), c.delayed_sounds);
  }
}

TEST_F(KnifeHits, ThePowerSlashOfSixtyFiveIsSevenWideAndUnturned) {
  ASSERT_TRUE(EffectIdLive(65));
  effect_test::sound_recorder_t sounds;
  EffectRequest request;
  request.effect_id = 65;
  request.size = 3.0f;
  CreateEffect(request);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef909", "ef933", "ef044", "ef703", "sb022"}));
  const auto made = lines();
  ASSERT_EQ(made.size(), 1u);
  // The width is fixed at 7, so the line is 7.5 × 7 = 52.5. Had the request's size of 3 been used
  // it would be 22.5.
  EXPECT_FLOAT_EQ(made[0]->size, 52.5f);
  EXPECT_EQ(made[0]->rotation, 0.0f);
  EXPECT_EQ(items_of("circle_11").front().size.a[0], 2.2f * 7.0f);
}

TEST_F(KnifeHits, TheTriplesWavesComeAFifteenthApart) {
  SpawnKnifeSlashTriple(D3DXVECTOR3(0, 0, 0), 1.0f);
  const auto circles = items_of("circle_11");
  ASSERT_EQ(circles.size(), 9u);
  // Three waves of three circles: 0.05 between the circles of a wave and 0.15 between the starts
  // of two waves, which together make one even row of delays.
  const double delays[] = {0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4};
  for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(circles[i].start_delay, delays[i], 1e-12);
  const auto sparks = items_of("ball_02");
  ASSERT_EQ(sparks.size(), 96u);
  EXPECT_EQ(sparks[0].start_delay, 0.0);
  // Each wave has 32 sparks that all wait for the wave's start, so index 32 is the first spark of
  // the second wave and index 95 the last of the third.
  EXPECT_EQ(sparks[32].start_delay, 0.15);
  EXPECT_EQ(sparks[95].start_delay, 0.3);
}

}  // namespace knife_hits_test
