// The machine-gun shot: its bar effect's aging from the start time, the half
// rectangle it reports for each direction, and its life in its holder.
#include "effect/catalogue/machine_gun/machine_gun.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../skill_column/columns_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"

namespace machine_gun_test {

using efEffect::CMachineGun;

class MachineGun : public columns_test::columns_fixture_t {
 protected:
  // One step as a holder runs it: elapsed first, then the update.
  static bool step(CEffect& effect, double dt) {
    effect.elapsed += dt;
    return effect.Update(dt);
  }
};

TEST_F(MachineGun, AStartTimeOfAQuarterSecondOrMoreEndsAtTheFirstUpdate) {
  const struct {
    double start;
    bool going;
  } cases[] = {{0.0, true}, {0.2, true}, {0.25, false}, {0.3, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.start);
    CMachineGun shot(D3DXVECTOR3(0, 0, 0), 4.0f, 0.25, k.start, 1.0f, 1.0f);
    EXPECT_FALSE(shot.registered());
    EXPECT_EQ(step(shot, 0.0), k.going);
  }
}

TEST_F(MachineGun, TheBoundsAreTheMuzzleHalfOfTheBarLessAFifthTopAndBottom) {
  const D3DXVECTOR3 p(10, 5, 0);
  const struct {
    float direction;
    float left, right;  // with the bar grown to half-width 2 (half its life)
  } cases[] = {{-1.0f, 8.0f, 10.0f}, {0.0f, 8.0f, 10.0f}, {1.0f, 10.0f, 12.0f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.direction);
    CMachineGun shot(p, 4.0f, 0.25, 0.0, k.direction, 1.0f);
    ASSERT_TRUE(step(shot, 0.125));
    std::vector<EffectBounds> bounds;
    shot.AddBounds(bounds);
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_NEAR(bounds[0].left, k.left, 1e-4);
    EXPECT_NEAR(bounds[0].right, k.right, 1e-4);
    EXPECT_NEAR(std::fabs(bounds[0].bottom - bounds[0].top), 0.6f * 2.0f, 1e-4);
    EXPECT_NEAR(0.5f * (bounds[0].bottom + bounds[0].top), p.y, 1e-4);
  }
}

TEST_F(MachineGun, TheFactoryHandsTheShotToItsHolderWhichStepsItToItsEndAndDeletesIt) {
  EffectRequest request;
  request.effect_id = 209;
  request.size = 2.0f;
  request.parameter2 = effect_word_t::of_float(6.0f);
  request.facing[0] = -1.0f;
  std::unique_ptr<CEffect> shot(CreateEffect(request));
  ASSERT_NE(shot, nullptr);
  EXPECT_FALSE(shot->registered());
  EXPECT_TRUE(in_table<CMachineGun>().empty());
  EXPECT_EQ(traced("hit1"), 1u);
  EXPECT_EQ(traced("shine_00"), 1u);
  EXPECT_EQ(traced("ball_02"), 1u);
  const auto balls = showing("ball_03");
  ASSERT_FALSE(balls.empty());
  EXPECT_NEAR(end(balls.back()).x, -6.0f, 1e-5);  // the flying ball goes towards −x
  int updates = 0;
  while (step(*shot, 0.0625)) ASSERT_LT(++updates, 10);
  EXPECT_EQ(updates, 3);  // the fourth step reaches 0.25 s
  shot.reset();
}

}  // namespace machine_gun_test
