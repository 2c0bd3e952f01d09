// The directed blow: a cone shot along its direction when made, then one
// ring cone per 0.04 s, each further out and smaller, ending with the eighth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/impacts/impacts.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace dir_impact_test {

using efEffect::CDirImpact;

class DirImpact : public fire_test::fire_fixture_t {
 protected:
  static void expect_vec(const float* got, const D3DXVECTOR3& want) {
    EXPECT_NEAR(got[0], want.x, 1e-4);
    EXPECT_NEAR(got[1], want.y, 1e-4);
    EXPECT_NEAR(got[2], want.z, 1e-4);
  }
};

TEST_F(DirImpact, ItShootsAConeAlongItsDirectionWhenMade) {
  // The direction has unit length, so the distances below are plain multiples of s.
  const D3DXVECTOR3 p(1, 0, 2), d(0.6f, 0, 0.8f);
  const float s = 2.0f;
  effect_test::draw_counter_t draws;
  auto* blow = new CDirImpact(s, p, d);
  // The constructor makes no random draws, so a blow leaves the sequence of other effects
  // untouched.
  EXPECT_EQ(draws.draws(), 0);
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef073", "ef044"}));
  const auto cones = models();
  ASSERT_EQ(cones.size(), 1u);
  const CEffectModel& cone = *cones[0];
  EXPECT_EQ(cone.pass_id, 5);
  EXPECT_DOUBLE_EQ(cone.lifetime, 0.56);
  EXPECT_EQ(cone.model.segments(), 32u);
  // The cone's middle travels from 0.5 s to 2 s along the direction, here from 1 to 4 units away.
  expect_vec(cone.base.position, p + 0.5f * s * d);
  expect_vec(cone.base.scale, D3DXVECTOR3(0.3f * s, -0.5f * s, 0.3f * s));
  EXPECT_EQ(cone.channels.position.ease, EaseSqrt);
  expect_vec(cone.channels.position.a, p + 2.0f * s * d);
  // The cone narrows to nothing while its length grows from 1 to 4. The negative y flips the mesh
  // along its axis at both ends of the tween.
  expect_vec(cone.channels.scale.a, D3DXVECTOR3(0, -2.0f * s, 0));
  // Record colour 0xFF6446 with the start alphas 0 (far row) and 150 (base).
  EXPECT_EQ(cone.base.first_colour, 0x00FF6446u);
  EXPECT_EQ(cone.base.last_colour, 0x96FF6446u);
  EXPECT_EQ(cone.base.uv[2], 3.0f);
  EXPECT_EQ(cone.channels.opacity.func, TweenEnvelope);
  EXPECT_FLOAT_EQ(cone.channels.opacity.a[0], 0.1f);
  EXPECT_FLOAT_EQ(cone.channels.opacity.b[0], 0.7f);
  EXPECT_EQ(cone.align_to_axis, 1);
  expect_vec(cone.axis, d);
  delete blow;
}

TEST_F(DirImpact, ItLaysAtMostEightRingsAndALongStepMakesSeveral) {
  const struct {
    double step;
    int updates;
    bool going;
    int32_t rings;
  } cases[] = {{0.1, 1, true, 2}, {1.0, 1, false, 8}, {0.05, 6, true, 7}, {0.05, 8, false, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.step << " × " << c.updates);
    auto* blow = new CDirImpact(15, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
    bool going = true;
    // The loop leaves once the blow has ended, so the number of updates is an upper limit. The
    // last case ends at its seventh, at 0.35 s.
    for (int i = 0; i < c.updates && going; ++i) {
      blow->elapsed += c.step;
      going = blow->Update(c.step);
    }
    EXPECT_EQ(going, c.going);
    EXPECT_EQ(blow->rings, c.rings);
    // The extra model is the cone shot by the constructor.
    EXPECT_EQ(models().size(), static_cast<size_t>(c.rings) + 1);
    delete blow;
    ClearEffects();
  }
}

TEST_F(DirImpact, EachRingSitsFurtherOutAndIsSmallerThanTheOneBefore) {
  const D3DXVECTOR3 p(0, 1, 0), d(1, 0, 0);
  const float s = 4.0f;
  auto* blow = new CDirImpact(s, p, d);
  // One long step lays all eight rings, so they can be compared side by side.
  blow->elapsed = 1.0;
  blow->Update(1.0);
  const auto cones = models();
  ASSERT_EQ(cones.size(), 9u);
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    const CEffectModel& ring = *cones[static_cast<size_t>(n) + 1];
    // Shrinks by a twelfth per ring, from 1 for the first to 5/12 for the eighth.
    const float o = static_cast<float>(12 - n) / 12.0f;
    // With s = 4 the rings end 0.5 apart, from 1 to 4.5 units out. Each starts 1.6 further along
    // the direction and moves back to this point.
    const D3DXVECTOR3 c = p + static_cast<float>(n + 2) * 0.125f * s * d;
    EXPECT_DOUBLE_EQ(ring.lifetime, 0.4);
    expect_vec(ring.base.position, c + 0.4f * s * d);
    expect_vec(ring.base.scale, D3DXVECTOR3(0.2f * s * o, -8.0f * o, 0.2f * s * o));
    expect_vec(ring.channels.position.a, c);
    // Every ring widens sixfold while its length falls to a quarter.
    expect_vec(ring.channels.scale.a, D3DXVECTOR3(1.2f * s * o, -2.0f * o, 1.2f * s * o));
  }
  delete blow;
}

TEST_F(DirImpact, TheSpawnerBlowsFifteenWideAlongTheAngle) {
  const float a = 0.5f;
  CDirImpact* blow = SpawnDirImpact(D3DXVECTOR3(1, 2, 3), a);
  ASSERT_NE(blow, nullptr);
  EXPECT_TRUE(live(blow));
  EXPECT_EQ(blow->size, 15.0f);
  EXPECT_EQ(blow->position, D3DXVECTOR3(1, 2, 3));
  // The angle is measured from +z towards +x, and the direction stays level.
  EXPECT_FLOAT_EQ(blow->direction.x, std::sin(a));
  EXPECT_EQ(blow->direction.y, 0.0f);
  EXPECT_FLOAT_EQ(blow->direction.z, std::cos(a));
}

}  // namespace dir_impact_test
