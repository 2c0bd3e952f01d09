// The trap indicator's holder: its effect is made kept at the trap figure's
// floor point once the figure shows, follows and fades with it, is deleted
// exactly once when the figure hides again, goes, or the holder is let go,
// and is made anew when the figure shows again.
#include <gtest/gtest.h>

#include <memory>

#include "auras_fixture.h"
#include "battle/interface/auras/auras.h"

namespace trap_indicator_test {

using auras_fixture::AuraFixture;
using auras_fixture::recorded_effect_t;
using namespace plovik::Interface;
namespace layer3d = plovik::core::layer3d;

class TrapIndicator : public AuraFixture {
 public:
  std::shared_ptr<actor_t> trap;
};

TEST_F(TrapIndicator, ItIsHeldAtTheFloorPointFollowsFadesAndGoesWhenHidden) {
  trap = figure(7);
  trap->hold_trap_indicator(473, 2.0f);
  EXPECT_TRUE(recorder.made.empty()) << "made on the holder's frame";
  frame();
  ASSERT_EQ(recorder.made.size(), 1u);
  recorded_effect_t& effect = *recorder.made[0];
  EXPECT_EQ(effect.request.id, 473);
  EXPECT_FLOAT_EQ(effect.request.size, 2.0f);
  EXPECT_EQ(D3DXVECTOR3(effect.request.position), trap->base_position);
  EXPECT_NE(effect.flags & layer3d::kEffectKeep, 0u);
  EXPECT_EQ(effect.alpha, 255);
  EXPECT_TRUE(effect.steps.empty()) << "the effect table runs it";

  trap->base_position = D3DXVECTOR3(12.0f, 0.0f, -4.0f);
  auto half = trap->add_alpha_factor(0.5);
  frame();
  EXPECT_EQ(effect.position, D3DXVECTOR3(12.0f, 0.0f, -4.0f));
  EXPECT_EQ(effect.alpha, 127);

  // Hidden again: taken out of the table and deleted once.
  auto hidden = trap->add_alpha_factor(0.0);
  frame();
  EXPECT_EQ(effect.unregisters, 1);
  EXPECT_EQ(effect.deletes, 1);
  frames(3);
  EXPECT_EQ(recorder.made.size(), 1u);

  // Shown again: a new indicator.
  hidden.reset();
  frame();
  ASSERT_EQ(recorder.made.size(), 2u);
  EXPECT_EQ(recorder.made[1]->alpha, 127);
}

TEST_F(TrapIndicator, ItGoesWithTheFigureOrWhenTheHolderLetsGo) {
  trap = figure(7);
  trap->hold_trap_indicator(469, 2.0f);
  frame();
  ASSERT_EQ(recorder.made.size(), 1u);
  // Another id replaces it; 0 takes it away.
  trap->hold_trap_indicator(470, 2.0f);
  EXPECT_EQ(recorder.made[0]->deletes, 1);
  frame();
  ASSERT_EQ(recorder.made.size(), 2u);
  EXPECT_EQ(recorder.made[1]->request.id, 470);
  trap->hold_trap_indicator(0, 2.0f);
  EXPECT_EQ(recorder.made[1]->deletes, 1);
  frame();
  EXPECT_EQ(recorder.made.size(), 2u);

  // The floor's figures go (the trap removed, the floor left).
  trap->hold_trap_indicator(479, 2.0f);
  frame();
  ASSERT_EQ(recorder.made.size(), 3u);
  body().remove_actor(7);
  trap.reset();
  EXPECT_EQ(recorder.made[2]->unregisters, 1);
  EXPECT_EQ(recorder.made[2]->deletes, 1);
}

}  // namespace trap_indicator_test
