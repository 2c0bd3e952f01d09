// The area healing (its crosses, the change of phase with and without the
// big glint, the glint pairs, the holder's opacity), the cherry blossoms
// (batches of ten, the limit, the toss) and the heal rows the table names.
#include "effect/catalogue/area_healing/area_healing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../glaciation/glaciation_fixture.h"
#include "effect/catalogue/cures/cures.h"
#include "effect/catalogue/healing/healing.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "support/effect_pictures.h"

namespace area_healing_test {

using efEffect::CAreaHealing;
using efEffect::CSakura;

constexpr double kCrossTime = 7.0 / 15.0;

class AreaHealing : public glaciation_test::glaciation_fixture_t {
 protected:
  void SetUp() override {
    glaciation_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "area_healing.pak", {"leaf00"}));
  }
};

// Each case in a fresh fixture: the sound device may refuse a name still
// playing from an earlier case.
struct phase_case_t {
  float glint_size;
  const char* sound;
  size_t big_glints;
};

class AreaHealingPhase : public AreaHealing, public ::testing::WithParamInterface<phase_case_t> {};

TEST_P(AreaHealingPhase, TheChangeOfPhasePlaysItsSoundAndGlintsSixPairs) {
  const phase_case_t c = GetParam();
  auto* heal = new CAreaHealing(D3DXVECTOR3(0, 0, 0), 1.0f, c.glint_size, 2.0f, 3.0f);
  EXPECT_TRUE(advance(heal, 0.4));
  EXPECT_EQ(showing("cross_01").size(), 0u);
  trace.clear();
  // Crosses 7/15: the glint timer takes the whole step, two ticks of 0.05 s.
  EXPECT_TRUE(advance(heal, 0.1));
  EXPECT_EQ(played(c.sound), 1u);
  EXPECT_EQ(played("ef071"), 1u);
  EXPECT_EQ(showing("cross_01").size(), c.big_glints + 4);
  int updates = 0;
  while (advance(heal, 0.05) && ++updates < 100) {
  }
  EXPECT_EQ(heal->pairs_done, 6);
  EXPECT_EQ(showing("cross_01").size(), c.big_glints + 12);
}

INSTANTIATE_TEST_SUITE_P(GlintSizes, AreaHealingPhase,
                         ::testing::Values(phase_case_t{0.0f, "ef108", 0}, phase_case_t{2.4f, "ef112", 1}));

TEST_F(AreaHealing, ACrossTakesItsDrawsInOrderAndTwinklesAtTheOpacity) {
  auto* heal = new CAreaHealing(D3DXVECTOR3(1, 2, 3), 1.0f, 0.0f, 6.0f, 4.0f);  // cross size 1.5
  auto replay = replay_from_here();
  EXPECT_TRUE(advance(heal, 0.007));  // one tick of 1/150 s: two crosses
  const auto crosses = showing("cross_00");
  ASSERT_EQ(crosses.size(), 2u);
  const double lifetime = (0.5 + 0.3 * replay.r()) * 2.0;
  const float h = (0.4f + 0.6f * replay.r()) * 1.5f;
  const float a = ice_test::kTwoPi * replay.r();
  const float d = std::sqrt(replay.r()) * 6.0f;
  const float b = ice_test::kTwoPi * replay.r();
  const float y = replay.r() * 2.0f;
  const float rise = (0.5f + 0.5f * replay.r()) * 4.0f;
  const float sign = (replay.w() & 1u) ? -1.0f : 1.0f;
  const float turn = (ice_test::kTwoPi - 3.14159265f * replay.r()) * sign;
  const float twinkle = static_cast<float>((replay.w() % 127u + 128u) * 200u / 255u) / 255.0f;
  const auto& c = crosses[0];
  EXPECT_NEAR(c.lifetime, lifetime, 1e-6);
  EXPECT_FLOAT_EQ(c.params.size[0], h);
  EXPECT_FLOAT_EQ(c.params.rotation, a);
  EXPECT_NEAR(c.params.position[0], 1.0f + d * std::cos(b), 1e-5);
  EXPECT_NEAR(c.params.position[1], 2.0f + y, 1e-5);
  EXPECT_NEAR(c.position.a[1], 2.0f + y + rise, 1e-5);
  EXPECT_FLOAT_EQ(c.rotation.a[0], a + turn);
  EXPECT_FLOAT_EQ(c.opacity.a[0], twinkle);
  EXPECT_EQ(c.params.colour, 0x006464C8u);

  heal->SetVisible(0);
  trace.clear();
  EXPECT_TRUE(advance(heal, 0.007));
  ASSERT_FALSE(showing("cross_00").empty());
  EXPECT_FLOAT_EQ(showing("cross_00")[0].opacity.a[0], 0.0f);
}

TEST_F(AreaHealing, BlossomsComeInTensAndStopAtTheLimit) {
  const struct {
    float r;
    size_t leaves;  // after one step of 0.025 s (two batches)
    bool going;
  } cases[] = {{0.05f, 1, false}, {1.5f, 15, false}, {3.0f, 20, true}, {NAN, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    trace.clear();
    auto* blossom = new CSakura(D3DXVECTOR3(0, 5, 0), c.r, 1.0f);
    EXPECT_EQ(advance(blossom, 0.025), c.going);
    EXPECT_EQ(showing("leaf00").size(), c.leaves);
  }
}

TEST_F(AreaHealing, ALeafIsTossedUpAndLandsOnTheGround) {
  auto* blossom = new CSakura(D3DXVECTOR3(0, 5, 0), 2.0f, 1.0f);
  advance(blossom, 0.01);
  const auto leaves = showing("leaf00");
  ASSERT_EQ(leaves.size(), 10u);
  for (const auto& leaf : leaves) {
    EXPECT_EQ(leaf.pass, 2);
    EXPECT_EQ(leaf.position.func, TweenToss);
    EXPECT_FLOAT_EQ(leaf.position.b[1], 1.0f);               // lands on the ground
    EXPECT_GT(leaf.position.a[1], leaf.params.position[1]);  // tossed up first
    EXPECT_EQ(leaf.size.func, TweenTossPair);
    EXPECT_FLOAT_EQ(leaf.size.a[1], leaf.params.size[0]);
  }
}

TEST_F(AreaHealing, TheHealIdsAreLiveAndBuildTheirRows) {
  const struct {
    int32_t id;
    size_t healings, areas, cures, blossoms;
  } rows[] = {{20, 1, 0, 0, 0},  {22, 1, 0, 0, 0},  {23, 0, 1, 0, 0},  {24, 1, 0, 0, 0},  {599, 1, 0, 0, 0},
              {601, 1, 0, 0, 0}, {676, 1, 0, 0, 0}, {677, 1, 0, 0, 0}, {678, 1, 0, 0, 0}, {89, 1, 0, 1, 0},
              {390, 1, 0, 0, 0}, {392, 1, 0, 0, 2}, {393, 0, 1, 0, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    ClearEffects();
    trace.clear();
    EXPECT_TRUE(EffectIdLive(row.id));
    EffectRequest request;
    request.effect_id = row.id;
    request.size = 2.0f;
    request.parameter2 = effect_word_t::of_float(3.0f);
    EXPECT_EQ(CreateEffect(request), nullptr);
    EXPECT_EQ(in_table<efEffect::CHealing>().size(), row.healings);
    EXPECT_EQ(in_table<CAreaHealing>().size(), row.areas);
    EXPECT_EQ(in_table<efEffect::CCureBadStatus>().size(), row.cures);
    EXPECT_EQ(in_table<CSakura>().size(), row.blossoms);
  }
  // The light rain: forty streaks and forty crosses before a violet spiral
  // 0.3 s later; the unit's height comes from the second parameter.
  EXPECT_EQ(showing("ball_02").size(), 0u);  // the last row made no rain
  ClearEffects();
  trace.clear();
  EffectRequest rain;
  rain.effect_id = 390;
  rain.size = 2.0f;
  rain.parameter2 = effect_word_t::of_float(3.0f);
  CreateEffect(rain);
  EXPECT_EQ(showing("ball_02").size(), 40u);
  EXPECT_EQ(showing("cross_01").size(), 40u);
  ASSERT_EQ(in_table<efEffect::CHealing>().size(), 1u);
  EXPECT_EQ(in_table<efEffect::CHealing>()[0]->rgb, 0xA050F0u);
  EXPECT_DOUBLE_EQ(in_table<efEffect::CHealing>()[0]->elapsed, -0.3);
  EXPECT_FLOAT_EQ(in_table<efEffect::CHealing>()[0]->height, 3.0f);
}

}  // namespace area_healing_test
