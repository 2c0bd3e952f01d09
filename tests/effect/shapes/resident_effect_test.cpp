// The resident effect: what a holder sets through the base's setters lands
// in the shared fields, and a null position changes nothing.
#include "effect/shapes/resident_effect.h"

#include <gtest/gtest.h>

#include <vector>

#include "effect/shapes/tick_emitter.h"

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

// The setters laid over an emitter: a holder moves it while it emits.
class moving_emitter_t : public CResident<CTickEmitter> {
 public:
  moving_emitter_t() : CResident<CTickEmitter>(16, 0.1, 1.0) {}
  std::vector<D3DXVECTOR3> at;

 protected:
  void Emit(unsigned, double) override { at.push_back(position); }
};

TEST(ResidentEffect, LaidOverAnEmitterItEmitsWhereTheHolderPutIt) {
  moving_emitter_t emitter;
  CEffect& effect = emitter;
  const float first[3] = {1, 0, 0}, second[3] = {2, 0, 0};
  effect.SetPosition(first);
  emitter.elapsed = 0.1;
  effect.Update(0.1);
  effect.SetPosition(second);
  emitter.elapsed = 0.2;
  effect.Update(0.1);
  EXPECT_EQ(emitter.at, (std::vector<D3DXVECTOR3>{D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(2, 0, 0)}));
}

}  // namespace resident_effect_test
