// The resident effect: what a holder sets through the base's setters lands
// in the shared fields, and a null position changes nothing.
#include "effect/shapes/resident_effect.h"

#include <gtest/gtest.h>

namespace resident_effect_test {

class probe_resident_t : public CResidentEffect {
 public:
  probe_resident_t() : CResidentEffect(16) {}
  bool Update(double) override { return !hidden(); }
};

TEST(ResidentEffect, TheHoldersSettersReachTheSharedFields) {
  probe_resident_t resident;
  CEffect& effect = resident;
  const float at[3] = {1.5f, -2.0f, 7.0f};
  effect.SetPosition(at);
  effect.SetPosition(nullptr);
  effect.SetScale(2.5f);
  effect.SetColor(0x80102030u);
  EXPECT_EQ(resident.position, D3DXVECTOR3(1.5f, -2.0f, 7.0f));
  EXPECT_EQ(resident.scale, 2.5f);
  EXPECT_EQ(resident.colour, 0x80102030u);
  EXPECT_TRUE(effect.Update(0.0));
  effect.SetVisible(0);
  EXPECT_TRUE(resident.hidden());
  EXPECT_FALSE(effect.Update(0.0));
  effect.SetVisible(128);
  EXPECT_EQ(resident.visible, 128);
  EXPECT_FALSE(resident.hidden());
}

}  // namespace resident_effect_test
