// The impact ids through the factory: the wave of the request's size, the
// directed blow along the request's facing, and the downward blows of the
// request's size (the effect itself of half of it).
#include <gtest/gtest.h>

#include <cmath>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/impacts/impacts.h"
#include "effect/factory/effect_factory.h"

namespace impact_bindings_test {

class ImpactBindings : public fire_test::fire_fixture_t {
 protected:
  static EffectRequest request(int32_t id, float size, float facing = 0) {
    EffectRequest r;
    r.effect_id = id;
    r.position[0] = 1;
    r.position[2] = -1;
    r.size = size;
    r.facing[0] = facing;
    return r;
  }
};

TEST_F(ImpactBindings, TheImpactIdsAreLiveAndReadTheirRequest) {
  for (int32_t id : {550, 551, 588, 613}) EXPECT_TRUE(EffectIdLive(id)) << id;
  EXPECT_TRUE(EffectBuilderBound("efEffect::CDownHitEx::CDownHitEx"));

  CreateEffect(request(550, 2.0f));
  ASSERT_EQ(in_table<efEffect::CWaveImpact>().size(), 1u);
  EXPECT_EQ(in_table<efEffect::CWaveImpact>()[0]->size, 2.0f);
  ClearEffects();

  CreateEffect(request(551, 1.0f, 1.0f));
  ASSERT_EQ(in_table<efEffect::CDirImpact>().size(), 1u);
  const efEffect::CDirImpact& blow = *in_table<efEffect::CDirImpact>()[0];
  EXPECT_FLOAT_EQ(blow.direction.x, std::sin(1.0f));
  EXPECT_FLOAT_EQ(blow.direction.z, std::cos(1.0f));
  EXPECT_EQ(blow.position, D3DXVECTOR3(1, 0, -1));
  ClearEffects();

  const struct {
    int32_t id;
    float size, blow;
  } downward[] = {{588, 5.0f, 2.5f}, {613, 4.0f, 2.0f}, {613, 0.0f, 3.0f}};
  for (const auto& c : downward) {
    SCOPED_TRACE(::testing::Message() << c.id << ' ' << c.size);
    CreateEffect(request(c.id, c.size));
    const auto blows = in_table<efEffect::CDownHitEx>();
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_EQ(blows[0]->size, c.blow);
    ClearEffects();
  }
}

}  // namespace impact_bindings_test
