// The thrust family's ids through the factory: live once the catalogue is
// registered, reading their request as the rows give it.
#include <gtest/gtest.h>

#include "effect/factory/effect_factory.h"
#include "thrust_fixture.h"

namespace thrust_hits_bindings_test {

class ThrustHitsBindings : public thrust_test::thrust_fixture_t {};

TEST_F(ThrustHitsBindings, TheIdsAreLiveAndHandBackWhatTheyShould) {
  for (int32_t id : {26, 137, 138, 141, 144, 467, 513, 573, 574, 576, 577, 578})
    EXPECT_TRUE(EffectIdLive(id)) << id;

  EffectRequest r;
  r.position[1] = 1;
  r.size = 4;
  r.facing[0] = 0.25f;
  const struct {
    int32_t id;
    uint8_t cool;
  } thrusts[] = {{137, 0}, {138, 1}};
  for (const auto& c : thrusts) {
    SCOPED_TRACE(c.id);
    r.effect_id = c.id;
    auto* thrust = dynamic_cast<efEffect::CHitThrust2*>(CreateEffect(r));
    ASSERT_NE(thrust, nullptr);
    EXPECT_EQ(thrust->cool, c.cool);
    EXPECT_EQ(thrust->size, 2.0f);
    EXPECT_TRUE(live(thrust));
    ClearEffects();
  }

  r.effect_id = 144;
  CEffect* flare = CreateEffect(r);
  ASSERT_NE(dynamic_cast<efEffect::CFlareBurst*>(flare), nullptr);
  EXPECT_FALSE(flare->registered());
  DropEffectResult(flare);
  ClearEffects();

  r.effect_id = 576;  // the green poison along the facing value
  EXPECT_EQ(CreateEffect(r), nullptr);
  const auto poisons = in_table<efEffect::CBubblePoison>();
  ASSERT_EQ(poisons.size(), 1u);
  EXPECT_EQ(poisons[0]->colour, 0xC832C832u);
  EXPECT_EQ(poisons[0]->size, 4.0f);
  EXPECT_FLOAT_EQ(poisons[0]->direction.x, std::sin(0.25f));
}

}  // namespace thrust_hits_bindings_test
