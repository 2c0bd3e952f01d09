// The fire breaths: the stream of puffs along the line, how many breaths a
// duration makes, and the fan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fire_shots_fixture.h"
#include "framework/sound/play_sound_effect.h"

namespace fire_breath_test {

using efEffect::CFireBreath;

// The inherited fixture supplies the frame stepper, the item trace, the sound log and the effect
// table lookups. These tests make breaths with new and never delete them, because a breath is live
// as soon as it is constructed.
class FireBreath : public fire_shots_test::fire_shots_fixture_t {};

TEST_F(FireBreath, PoursGrowingPuffsAlongItsLineAtAHundredUnitsASecond) {
  // The line is 10 units long, so at a hundred units a second the breath lasts 10 / 100 = 0.1 s.
  auto* breath = new CFireBreath(D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(10, 1, 0), 0xC832C832u, 2.0f, 0.0);
  EXPECT_TRUE(live(breath));
  EXPECT_EQ(breath->pass_id, 16);
  EXPECT_NEAR(breath->duration, 0.1, 1e-7);
  frames.step(0.0);
  trace.clear();
  auto replay = this->replay();
  // Re-seed so that the replay starts where the breath draws.
  effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
  // Puff i lies at the fraction 0.1 * i of the line, so the five stand at x = 0, 1, 2, 3 and 4.
  frames.step(0.055);  // five ticks, each placed from the step's start
  const auto puffs = trace.items();
  ASSERT_EQ(puffs.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const float f = 0.1f * static_cast<float>(i);
    // This draw must come before the six that of() takes, since the replay has to consume numbers
    // in the breath's order. The first factor grows from 0.2 at the start of the line to 0.52 at
    // the fifth puff.
    const float s = (0.2f + 0.8f * f) * (0.7f + 0.1f * replay.r()) * 2.0f;
    fire_shots_test::expected_puff_t::of(replay, s, 0.4, {0, 0, 0}, 2.0f).expect_on(puffs[i]);
    EXPECT_EQ(puffs[i].pass, 3);
    EXPECT_EQ(picture(puffs[i]), "smoke");
    EXPECT_NEAR(puffs[i].params.position[0], 10.0f * f, 1e-4);
  }
  EXPECT_TRUE(live(breath));
  // The clock reaches 0.105 s, just past the duration of 0.1 s.
  frames.step(0.05);
  EXPECT_FALSE(live(breath));
}

TEST_F(FireBreath, ALineOfNoLengthBreathesAtItsEndAndEnds) {
  auto* breath = new CFireBreath(D3DXVECTOR3(3, 1, 0), D3DXVECTOR3(3, 1, 0), 0xC832C832u, 1.0f, 0.0);
  // Update is called directly here, so the test advances the clock itself; 0.02 s holds two ticks.
  breath->elapsed = 0.02;
  EXPECT_FALSE(breath->Update(0.02));
  ASSERT_EQ(trace.items().size(), 2u);
  for (const auto& puff : trace.items()) {
    EXPECT_EQ(puff.params.position[0], 3.0f);
    // With no length the duration is zero too, and a fraction taken by dividing by it would turn
    // the size into a non-number.
    EXPECT_TRUE(std::isfinite(puff.params.size[0]));
  }
}

TEST_F(FireBreath, ADurationMakesOneBreathPerFifthOfASecondWithinBounds) {
  // The count is the duration over 0.2 s rounded down, at least one and at most kMaxBreaths: 0.5
  // gives 2.5 and so 2, while 0.1 gives 0 and is raised to 1. Negative and NaN durations also fall
  // back to one.
  const struct {
    float duration;
    size_t breaths;
  } cases[] = {{0.5f, 2},
               {0.1f, 1},
               {0.2f, 1},
               {0.0f, 1},
               {-3.0f, 1},
               {1.0f, 5},
               {std::numeric_limits<float>::quiet_NaN(), 1},
               {1e5f, static_cast<size_t>(kMaxBreaths)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    sounds.clear();
    SpawnFireBreathOf(fire_breath_t::blue, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(5, 0, 0), 1.0f, c.duration);
    const auto breaths = in_table<CFireBreath>();
    ASSERT_EQ(breaths.size(), c.breaths);
    for (size_t i = 0; i < breaths.size(); ++i) {
      // Breath i waits its turn through a negative clock, so the third of five starts at -0.4 s.
      EXPECT_NEAR(breaths[i]->elapsed, -0.2 * static_cast<double>(i), 1e-9);
      EXPECT_EQ(breaths[i]->colour, 0xC86464C8u);
    }
    // The pair of sounds is played once per call, however many breaths are made.
    EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef064", "ef063"}));
    ClearEffects();
    ClearSoundNames();
  }
}

TEST_F(FireBreath, TheFanBreathesFiveStreamsTurnedAboutTheUpAxisInTheColourOfItsKind) {
  const struct {
    int32_t kind;
    // Kind 7 gets the same colour as kind 0.
    uint32_t colour;
  } kinds[] = {{3, 0xA064FA14u}, {6, 0xC8C86432u}, {0, 0xC8C85032u}, {7, 0xC8C85032u}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    SpawnFireBreathFan(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(11, 2, 3), 1.0f, k.kind, 0.5f);
    const auto breaths = in_table<CFireBreath>();
    // Five streams of two breaths each, as 0.5 s makes two per stream; a stream's two breaths are
    // neighbours in the table.
    ASSERT_EQ(breaths.size(), 10u);
    std::vector<float> sides;
    for (size_t i = 0; i < breaths.size(); ++i) {
      EXPECT_EQ(breaths[i]->colour, k.colour);
      EXPECT_EQ(breaths[i]->start, D3DXVECTOR3(1, 2, 3));
      EXPECT_NEAR(breaths[i]->elapsed, i % 2 == 0 ? 0.0 : -0.2, 1e-9);
      const D3DXVECTOR3 way = breaths[i]->end - breaths[i]->start;
      EXPECT_NEAR(std::hypot(way.x, way.z), 10.0f, 1e-4);
      EXPECT_NEAR(way.y, 0.0f, 1e-5);
      // One sample per stream is enough, and sorting them leaves the order of the streams open.
      if (i % 2 == 0) sides.push_back(way.z);
    }
    std::sort(sides.begin(), sides.end());
    // A tenth of pi, 18 degrees, lies between streams, so the ends stand about -5.88, -3.09, 0,
    // 3.09 and 5.88 to the side.
    const float step = 0.314159274f;
    const float expected[] = {-10 * std::sin(2 * step), -10 * std::sin(step), 0, 10 * std::sin(step),
                              10 * std::sin(2 * step)};
    for (size_t j = 0; j < 5; ++j) EXPECT_NEAR(sides[j], expected[j], 1e-4);
    ClearEffects();
  }
}

}  // namespace fire_breath_test
