// The skill hit burst: its facing ring's threshold through the factory, its
// rays and its counter-spinning rings.
#include "effect/catalogue/skill_hit_burst/skill_hit_burst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../skill_column/columns_fixture.h"
#include "effect/factory/effect_request.h"
#include "effect/meshes/mesh_effect.h"

namespace skill_hit_burst_test {

// Builds the burst both through the factory and directly, and picks its rings out of the effect
// table by their exact lifetime, 0.7 s for the facing ring and 0.25 s for the spinning pair. The
// burst makes its rays, sparks and rings in its one step, so a frame must run before they are
// looked up.
class SkillHitBurst : public columns_test::columns_fixture_t {
 protected:
  static std::vector<CEffectModel*> models_living(double lifetime) {
    std::vector<CEffectModel*> found;
    for (CEffectModel* m : in_table<CEffectModel>())
      if (m->lifetime == lifetime) found.push_back(m);
    return found;
  }
};

TEST_F(SkillHitBurst, TheFacingRingComesOnlyFromRequestSizeTwoAndAHalfOverFifteenHundredths) {
  const struct {
    float size;
    // The threshold is 2.5 / 0.15 = 16.67: 16.6 gives 2.49 and no ring, 16.7 gives 2.505 and one.
    size_t facing_rings;
  } cases[] = {{16.6f, 0}, {16.7f, 1}, {40.0f, 1}, {0.0f, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.size);
    EffectRequest request;
    request.size = k.size;
    fresh_request(request, 185);
    EXPECT_EQ(models_living(0.7).size(), k.facing_rings);
    ASSERT_EQ(in_table<efEffect::CSkillHit1>().size(), 1u);
    frames.step(0.01);
    EXPECT_TRUE(in_table<efEffect::CSkillHit1>().empty());  // one step only
  }
}

TEST_F(SkillHitBurst, RaysAreAFifthOfATurnApartAndTheRingsSpinOppositeAtEighteenDegreesASecond) {
  new efEffect::CSkillHit1(D3DXVECTOR3(0, 1, 0), 1.0f);
  frames.step(0.0);
  std::vector<float> rays;
  for (const auto& item : showing("ball_05"))
    if (item.lifetime == 0.3) rays.push_back(item.params.rotation);
  ASSERT_EQ(rays.size(), 5u);
  for (size_t j = 1; j < rays.size(); ++j) EXPECT_NEAR(rays[j] - rays[j - 1], 0.4f * 3.1415927f, 1e-5) << j;
  EXPECT_EQ(sparks().size(), 10u + 5u);  // ten sparks and the five rays

  const auto rings = models_living(0.25);
  ASSERT_EQ(rings.size(), 2u);
  // The rings came into being during the last step and need one of their own before their current
  // rotation can serve as the base.
  frames.step(0.0);  // the rings' own start
  std::vector<float> before;
  for (const CEffectModel* ring : rings) before.push_back(ring->current.rotation);
  frames.step(0.125);
  // 18 degrees a second over 0.125 s is 2.25 degrees, about 0.039 radians.
  const float turn = 18.0f * 3.1415927f / 180.0f * 0.125f;
  std::vector<float> turned;
  for (size_t i = 0; i < rings.size(); ++i) turned.push_back(rings[i]->current.rotation - before[i]);
  EXPECT_NEAR(std::fabs(turned[0]), turn, 1e-5);
  EXPECT_NEAR(std::fabs(turned[1]), turn, 1e-5);
  EXPECT_NEAR(turned[0] + turned[1], 0.0f, 1e-6);
}

}  // namespace skill_hit_burst_test
