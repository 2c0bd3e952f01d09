// The cure of bad status (its two shapes, the tinted and untinted passes,
// its end), the cure fall, the revival (rain, burst, wind pairs, odd burst
// counts) and the factory rows that make them.
#include "effect/catalogue/cures/cures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../glaciation/glaciation_fixture.h"
#include "effect/base/effect_table.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "support/effect_pictures.h"

namespace cures_test {

using efEffect::CCureBadStatus;
using efEffect::CRevival;
using ice_test::kTwoPi;

// One emission tick of the cure, about 0.0235 s. The divisor 1.7 shortens its times throughout:
// particle lifetimes and the total length below are divided by it too.
constexpr double kCureTick = 0.04 / 1.7;

// Fixture for cures and revivals, which the tests mostly step by hand with advance() and then
// judge by the recorded items, the sounds played and the effect's own fields.
class Cures : public glaciation_test::glaciation_fixture_t {
 protected:
  void SetUp() override {
    glaciation_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "cures.pak", {"effect01", "wind_00"}));
  }
  // Runs `effect` in steps of `step` until it ends (at most `limit` updates);
  // how many updates it took.
  static int run_out(CEffect* effect, double step, int limit) {
    // The count includes the update that ends the effect, and -1 means that it was still going
    // after `limit` updates. The effect is not deleted here, so callers can read its final fields.
    for (int i = 1; i <= limit; ++i)
      if (!advance(effect, step)) return i;
    return -1;
  }
};

// Each tick makes a cross and a ball, hence 2 items for the ball shape and 3 * 2 = 6 for the flat
// one. Radius 1.0 itself still counts as the ball.
TEST_F(Cures, TheSpreadRadiusAndColourChooseShapeTicksAndPass) {
  const struct {
    float radius;
    uint32_t colour;
    size_t particles;  // after one tick's step
    int32_t pass;
  } cases[] = {
      {1.0f, 0xA032C832u, 2, 5},  // exactly 1: the ball, single ticks
      {1.5f, 0xA032C832u, 6, 5},  // above 1: flat, three times the ticks
      {1.0f, 0x78000000u, 2, 2},  // black with alpha is untinted
      {1.0f, 0x78FFFFFFu, 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    SCOPED_TRACE(c.colour);
    trace.clear();
    auto* cure = new CCureBadStatus(D3DXVECTOR3(0, 0, 0), c.colour, c.radius, 4.0f);
    // One per cent over a tick, so that rounding cannot leave the tick just out of reach, yet far
    // too short for a second one.
    EXPECT_TRUE(advance(cure, kCureTick * 1.01));
    ASSERT_EQ(trace.items().size(), c.particles);
    for (const auto& item : trace.items()) {
      EXPECT_EQ(item.pass, c.pass);
      EXPECT_EQ(item.class_name, "CBBAfter");
    }
    EXPECT_EQ(picture(trace.items()[0]), "cross_00");
  }
}

TEST_F(Cures, ABallParticleTakesItsDrawsInOrder) {
  auto* cure = new CCureBadStatus(D3DXVECTOR3(1, 2, 3), 0xA0C86496u, 1.0f, 4.0f);  // s = 1
  // Must be taken after the constructor and before the update, so that the replay yields the same
  // random draws that the update is about to use.
  auto replay = replay_from_here();
  EXPECT_TRUE(advance(cure, kCureTick * 1.01));
  const auto crosses = showing("cross_00");
  const auto balls = showing("ball_03");
  ASSERT_EQ(crosses.size(), 1u);
  ASSERT_EQ(balls.size(), 1u);
  // From here to `rise`, each statement takes its draws in the order the effect does. Swapping two
  // of them would hand every later value the wrong number.
  const double lifetime = (0.4 + 0.2 * replay.t()) / 1.7;
  const float p = 0.19999999f * replay.r() + 0.5f;
  // The square root evens out the spread over a disc's area; without it the draws would crowd
  // towards the centre.
  const float d = std::sqrt(replay.r()) * 4.0f;
  const float a = kTwoPi * replay.r();
  const float b = kTwoPi * replay.r();
  const float rise = 2.0f * replay.r() + 4.0f;
  const auto& cross = crosses[0];
  EXPECT_DOUBLE_EQ(cross.lifetime, lifetime);
  EXPECT_FLOAT_EQ(cross.params.size[0], 2.0f * p);
  EXPECT_FLOAT_EQ(balls[0].params.size[0], 0.5f * p);
  // Here `a` is the elevation and `b` the turn about the vertical axis, so cos(a) shrinks both
  // horizontal parts. The height uses sin(a) and is then lifted by 2.8: with a = 0 the cross
  // starts at 2 + 2.8 = 4.8.
  EXPECT_NEAR(cross.params.position[0], 1.0f + d * std::cos(b) * std::cos(a), 1e-5);
  EXPECT_NEAR(cross.params.position[1], 2.0f + d * std::sin(a) + 2.8f, 1e-5);
  EXPECT_NEAR(cross.params.position[2], 3.0f + d * std::sin(b) * std::cos(a), 1e-5);
  EXPECT_EQ(cross.position.ease, EaseSquare);
  // The tween's target is an absolute height, not an offset: the start plus a rise of 4 to 6.
  EXPECT_NEAR(cross.position.a[1], cross.params.position[1] + rise, 1e-5);
  EXPECT_FLOAT_EQ(cross.rotation.a[0], 3.0f * kTwoPi);
  EXPECT_EQ(cross.params.colour, 0xA0C86496u);
}

TEST_F(Cures, ACureEndsAfterPointSevenOverOnePointSevenSeconds) {
  auto* cure = new CCureBadStatus(D3DXVECTOR3(0, 0, 0), 0x78FFFFFFu, 1.0f, 1.0f);
  EXPECT_TRUE(advance(cure, 0.4));
  EXPECT_FALSE(advance(cure, 0.02));  // 0.42 > 0.4118
  EXPECT_EQ(played("ef109"), 1u);
}

// The streaks' delays run from 0 to 0.59 s, about 0.01 s apart, so the cure at 0.6 s begins as the
// last streak has just set off.
TEST_F(Cures, TheCureFallDropsSixtyStreaksThenAWideCureLater) {
  SpawnCureFall(D3DXVECTOR3(0, 0, 0), 8.0f);
  const auto streaks = showing("ball_02");
  ASSERT_EQ(streaks.size(), 60u);
  EXPECT_DOUBLE_EQ(streaks[0].start_delay, 0.0);
  EXPECT_NEAR(streaks[59].start_delay, 0.59, 1e-9);
  for (const auto& streak : streaks) {
    EXPECT_EQ(streak.pass, 5);
    EXPECT_FLOAT_EQ(streak.position.a[1], 0.0f);  // down to the ground
    EXPECT_FLOAT_EQ(streak.size.a[1], 4.0f * streak.size.a[0]);
  }
  const auto cures = in_table<CCureBadStatus>();
  ASSERT_EQ(cures.size(), 1u);
  // A negative elapsed time is a delay: the cure waits in the table until its clock reaches 0.
  EXPECT_DOUBLE_EQ(cures[0]->elapsed, -0.6);
  EXPECT_FLOAT_EQ(cures[0]->spread, 8.0f);
  EXPECT_FLOAT_EQ(cures[0]->unit, 0.5f);  // max(1, 8 / 4) / 4
}

// Each case in a fresh fixture: the sound device may refuse a name still
// playing from an earlier case.
struct revival_case_t {
  // The sign matters: 0 makes no burst, a negative count a burst without "cross_01" stars, a
  // positive one a burst with them.
  int32_t bursts;
  float radius;
  size_t burst_sounds;
  size_t ice_crosses;  // "cross_01" stars
};

class RevivalBursts : public Cures, public ::testing::WithParamInterface<revival_case_t> {};

TEST_P(RevivalBursts, TheBurstDependsOnTheCountAndTheWindMakesTenPairs) {
  const revival_case_t c = GetParam();
  auto* revival = new CRevival(D3DXVECTOR3(0, 0, 0), c.bursts, c.radius, true, 1.0f);
  // Counted before any update, so both pieces come from the constructor.
  EXPECT_EQ(showing("effect01").size(), 2u);
  // The limit allows 200 * 0.05 = 10 s, well beyond the expected end, so only a revival that fails
  // to end gives -1.
  ASSERT_GT(run_out(revival, 0.05, 200), 0);
  // The end falls on a whole step, so it may come up to one step of 0.05 late; the extra 0.001 is
  // for rounding.
  EXPECT_NEAR(revival->elapsed, 2.1, 0.051);  // the tenth wind pair at 2.1 s
  EXPECT_EQ(played("ef107"), 1u);
  EXPECT_EQ(played("ef108"), c.burst_sounds);
  EXPECT_EQ(played("ef112"), c.burst_sounds);
  EXPECT_EQ(showing("cross_01").size(), c.ice_crosses);
  EXPECT_EQ(showing("wind_00").size(), 20u);
  EXPECT_EQ(revival->winds, 10);
}

// With a count of 2 there are four stars, and a radius above 0 adds a fifth. The row with -3 still
// expects each burst sound once, not three times.
INSTANTIATE_TEST_SUITE_P(Counts, RevivalBursts,
                         ::testing::Values(revival_case_t{0, 0.0f, 0, 0}, revival_case_t{-3, 0.0f, 1, 0},
                                           revival_case_t{2, 0.0f, 1, 4}, revival_case_t{2, 1.5f, 1, 5}));

// The clock reads 1.15, 1.25 and then 1.3. The burst must have sounded by the second step, and the
// third must not repeat it.
TEST_F(Cures, AStepOverTheBurstTimeBurstsOnceAndStartsTheWind) {
  auto* revival = new CRevival(D3DXVECTOR3(0, 0, 0), 1, 0.0f, false, 1.0f);
  EXPECT_TRUE(advance(revival, 1.15));
  EXPECT_TRUE(advance(revival, 0.1));  // 1.25
  EXPECT_EQ(played("ef108"), 1u);
  EXPECT_GT(showing("wind_00").size(), 0u);
  // The mask leaves out the alpha byte, so only the tint is compared.
  EXPECT_EQ(showing("wind_00")[0].params.colour & 0x00FFFFFFu, 0x3232C8u);
  advance(revival, 0.05);
  EXPECT_EQ(played("ef108"), 1u);
  // At 1.3 s the revival is still running, so the test disposes of it itself.
  delete revival;
}

TEST_F(Cures, TheCureAndRevivalIdsAreLive) {
  const struct {
    int32_t id;
    bool revival;
  } rows[] = {{366, false}, {367, false}, {368, false}, {369, false}, {370, false},
              {371, false}, {616, false}, {617, false}, {27, false},  {28, false},
              {25, true},   {317, true},  {416, true},  {417, true},  {418, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    // Removes the effect of the row before, so that a table size of 1 proves that this id made
    // exactly one.
    ClearEffects();
    EXPECT_TRUE(EffectIdLive(row.id));
    EffectRequest request;
    request.effect_id = row.id;
    request.size = 2.0f;
    request.parameter2 = effect_word_t::of_float(-2.7f);
    // These ids return null even when they succeed, so the result says nothing and the effect has
    // to be looked up in the table.
    EXPECT_EQ(CreateEffect(request), nullptr);
    if (row.revival) {
      ASSERT_EQ(in_table<CRevival>().size(), 1u);
    } else {
      ASSERT_EQ(in_table<CCureBadStatus>().size(), 1u);
    }
  }
  ClearEffects();
  EffectRequest request;
  request.effect_id = 25;
  request.size = 2.0f;
  request.parameter2 = effect_word_t::of_float(-2.7f);
  CreateEffect(request);
  ASSERT_EQ(in_table<CRevival>().size(), 1u);
  // The burst count travels as a float and is cut towards zero: -2.7 becomes -2, where rounding
  // down would give -3.
  EXPECT_EQ(in_table<CRevival>()[0]->bursts, -2);
  EXPECT_FLOAT_EQ(in_table<CRevival>()[0]->cross_radius, 2.0f);
  EXPECT_TRUE(in_table<CRevival>()[0]->white);
}

}  // namespace cures_test
