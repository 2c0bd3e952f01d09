// The trap indicator: what each part emits per step, its colours and pass,
// the domes' first pair, the frozen emission at opacity 0 and step 0, and the
// factory's rows handed back unregistered for a holder to drive.
#include "effect/catalogue/trap/trap.h"

#include <gtest/gtest.h>

#include <vector>

#include "../ice/ice_fixture.h"
#include "effect/base/effect_table.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "support/effect_pictures.h"

namespace trap_test {

using efEffect::CTrap;

class Trap : public ice_test::ice_fixture_t {
 protected:
  void SetUp() override {
    ice_fixture_t::SetUp();
    ASSERT_TRUE(
        test_support::mount_effect_pictures(home_.path() / "trap.pak", {"circle_02", "cross_00"}));
  }
  void TearDown() override {
    delete held;
    ice_fixture_t::TearDown();
  }
  // The trap of `row` at (1, 0, 2) of size 2, kept here (unregistered).
  CTrap* trap(int32_t row) {
    delete held;
    held = SpawnTrapIndicator(row, D3DXVECTOR3(1, 0, 2), 2.0f);
    return held;
  }
  // Elapsed first, then the update, as the table runs a started effect.
  static bool advance(CEffect* effect, double step) {
    effect->elapsed += step;
    return effect->Update(step);
  }

  CTrap* held = nullptr;
};

TEST_F(Trap, AQuarterSecondEmitsEachPartAsOftenAsItsIntervalPassed) {
  const struct {
    int32_t row;
    int32_t pass;
    uint32_t disc, ring;
    size_t balls, crosses, domes;
    const char* ball;
  } cases[] = {
      // Opacity 255: a = alpha; the ring at 0.6 of it.
      {0, 5, 0x78000000u, 0x6CF01414u, 2, 0, 0, "ball_02"},
      // RGB 0: white in pass 6, a lighter disc and "ball_03" balls.
      {3, 6, 0x3C000000u, 0x48FFFFFFu, 2, 0, 0, "ball_03"},
      {4, 5, 0x78000000u, 0x902828FFu, 2, 1, 0, "ball_02"},
      // Domes: the ring at 0.3, a pair on the first step, no balls.
      {10, 5, 0x78000000u, 0x1EFFFFFFu, 0, 0, 2, "ball_02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ClearEffects();
    trace.clear();
    CTrap* t = trap(c.row);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->registered());
    EXPECT_EQ(t->pass, c.pass);
    EXPECT_TRUE(advance(t, 0.25));
    const auto discs = showing("circle_02");
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0].pass, 2);
    EXPECT_EQ(discs[0].params.colour, c.disc);
    const auto rings = showing("s_ring0");
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].pass, c.pass);
    EXPECT_EQ(rings[0].params.colour, c.ring);
    EXPECT_FLOAT_EQ(rings[0].params.rotation, 0.25f);
    EXPECT_FLOAT_EQ(rings[0].rotation.a[0], 0.45f);
    EXPECT_EQ(showing(c.ball).size(), c.balls);
    EXPECT_EQ(showing("cross_00").size(), c.crosses);
    EXPECT_EQ(models().size(), c.domes);
    EXPECT_EQ(showing("circle_04").size(), 0u);  // its first tick is at 0.6 s
  }
}

TEST_F(Trap, TheOpacityScalesTheFadedPartsButNotTheShadow) {
  CTrap* t = trap(0);
  t->SetVisible(128);  // a = ⌊128 × 180 / 255⌋ = 90
  EXPECT_TRUE(advance(t, 0.6));
  EXPECT_EQ(showing("s_ring0")[0].params.colour, 0x36F01414u);      // ⌊90 × 0.6⌋
  EXPECT_EQ(showing("circle_04")[0].params.colour, 0x3FF01414u);    // ⌊90 × 0.7⌋, 90 × 0.7f rounding to 63
  EXPECT_EQ(showing("circle_02")[0].params.colour, 0x78000000u);
  EXPECT_FLOAT_EQ(showing("circle_04")[0].size.a[0], 2.8f);
}

TEST_F(Trap, OpacityZeroOrAStepOfZeroEmitsNothing) {
  CTrap* t = trap(4);
  t->SetVisible(0);
  EXPECT_TRUE(advance(t, 1.0));
  EXPECT_TRUE(trace.items().empty());
  EXPECT_TRUE(advance(t, 0.0));
  t->SetVisible(255);
  EXPECT_TRUE(advance(t, 0.0));
  EXPECT_TRUE(trace.items().empty());
  EXPECT_TRUE(advance(t, 0.1));
  EXPECT_FALSE(trace.items().empty());
  // Beyond the byte the opacity is read as 255.
  trace.clear();
  t->SetVisible(1000);
  EXPECT_TRUE(advance(t, 0.15));
  ASSERT_FALSE(showing("s_ring0").empty());
  EXPECT_EQ(showing("s_ring0")[0].params.colour, 0x902828FFu);
}

TEST_F(Trap, DomesComeOnTheFirstStepAndThenEveryHalfSecond) {
  CTrap* t = trap(10);
  EXPECT_TRUE(advance(t, 0.1));
  EXPECT_EQ(models().size(), 2u);
  EXPECT_TRUE(advance(t, 0.3));
  EXPECT_EQ(models().size(), 2u);
  EXPECT_TRUE(advance(t, 1.1));  // 0.5 and 1.0 and 1.5 s
  EXPECT_EQ(models().size(), 8u);
  EXPECT_EQ(models()[0]->pass_id, 5);
}

TEST_F(Trap, ASparkleTakesItsEightDrawsInOrder) {
  CTrap* t = trap(4);
  EXPECT_TRUE(advance(t, 0.1));  // ring and ball ticks at 0.1: one ball
  trace.clear();
  t->elapsed = 0.25;
  auto replay = replay_from_here();
  EmitTrapParticles({t->position, t->colour, t->scale, 255, t->pass, true, true}, 0.25, 0.01);
  const auto crosses = showing("cross_00");
  ASSERT_EQ(crosses.size(), 1u);
  const auto& cross = crosses[0];
  const double lifetime = (0.3 * replay.r() + 0.5) * 2.2;
  const float w = (0.3f * replay.r() + 0.3f) * 2.0f;
  const float rho = ice_test::kTwoPi * replay.r();
  const float r = replay.r();
  const float theta = ice_test::kTwoPi * replay.r();
  const float rise = (0.5f * replay.r() + 2.0f) * 2.0f;
  const float turn = rho + 2.0f * ice_test::kTwoPi * replay.r() - ice_test::kTwoPi;
  const float twinkle = static_cast<float>((128u + replay.w() % 127u) * 240u / 255u) / 255.0f;
  EXPECT_NEAR(cross.lifetime, lifetime, 1e-6);
  EXPECT_FLOAT_EQ(cross.params.size[0], w);
  EXPECT_FLOAT_EQ(cross.params.rotation, rho);
  EXPECT_FLOAT_EQ(cross.params.position[0], 1.0f + r * 2.0f * std::cos(theta));
  EXPECT_FLOAT_EQ(cross.params.position[2], 2.0f + r * 2.0f * std::sin(theta));
  EXPECT_FLOAT_EQ(cross.position.a[1], rise);
  EXPECT_FLOAT_EQ(cross.rotation.a[0], turn);
  EXPECT_EQ(cross.opacity.func, TweenFloat);
  EXPECT_FLOAT_EQ(cross.opacity.a[0], twinkle);
  EXPECT_EQ(cross.pass, 5);
  EXPECT_EQ(cross.params.colour, 0x00505050u);
}

TEST_F(Trap, TheFactoryHandsEachRowBackForItsHolderToDrive) {
  for (int32_t id = kFirstTrapEffectId; id < kFirstTrapEffectId + 11; ++id) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(EffectIdLive(id));
    EffectRequest request{};
    request.effect_id = id;
    request.size = 3.0f;
    CEffect* made = CreateEffect(request);
    auto* indicator = dynamic_cast<CTrap*>(made);
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->registered());
    EXPECT_TRUE(indicator->endless);
    EXPECT_FLOAT_EQ(indicator->scale, 3.0f);
    delete made;
  }
  // The holder's protocol: register kept, move, fade, delete.
  EffectRequest request{};
  request.effect_id = kFirstTrapEffectId;
  CEffect* made = CreateEffect(request);
  made->Register(kRegisterFreeSlot);
  made->flags |= kEffectFlagKeep;
  frames.step(0.0);
  const float at[3] = {5.0f, 0.0f, 6.0f};
  made->SetPosition(at);
  trace.clear();
  frames.step(0.2);
  ASSERT_FALSE(showing("circle_02").empty());
  EXPECT_FLOAT_EQ(showing("circle_02")[0].params.position[0], 5.0f);
  made->SetVisible(0);
  trace.clear();
  frames.step(0.5);
  EXPECT_TRUE(trace.items().empty());
  EXPECT_TRUE(live(made));
  delete made;
  EXPECT_FALSE(live(made));
}

}  // namespace trap_test
