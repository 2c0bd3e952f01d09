// The kit's own spawners are bound at start: their ids run them instead of
// the default, on the recording device.
#include <gtest/gtest.h>

#include "effect/base/effect_table.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "support/effect_harness.h"

namespace kit_bindings_test {

class KitBindings : public effect_test::effect_fixture_t {};

TEST_F(KitBindings, TheSmokeExplosionAndThunderBallIdsAreLive) {
  for (int id : {139, 140, 480, 481, 482, 483, 484, 485, 486, 488, 489, 490})
    EXPECT_TRUE(EffectIdLive(id)) << id;
  EXPECT_FALSE(EffectIdLive(487)) << "the triple ice burst is not built yet";
}

TEST_F(KitBindings, TheThunderBallRegistersItselfAndTheShortSmokeIsHandedBack) {
  const float at[3] = {0, 0, 0};
  const int32_t before = effect_table.live_count(16);
  EXPECT_EQ(CreateEffectAt(488, at), nullptr);
  EXPECT_EQ(effect_table.live_count(16), before + 1);
  CEffect* smoke = CreateEffectAt(140, at);
  ASSERT_NE(smoke, nullptr) << "140 hands its effect on";
  DropEffectResult(smoke);
  frames.run(30, 1.0 / 60);
}

}  // namespace kit_bindings_test
