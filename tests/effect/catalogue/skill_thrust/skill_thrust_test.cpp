// The skill thrust: the size of 0, the timeline of streaks and cone
// sections, where the streaks run and what the smoky form adds.
#include "effect/catalogue/skill_thrust/skill_thrust.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"

namespace skill_thrust_test {

using efEffect::CMirethSkill7;

// Makes thrusts through the factory or directly and follows the streaks and cone sections they
// leave. The timing tests set `elapsed` themselves and call Update by hand, so a single step can
// be as long as they like, and they delete the thrust afterwards. The others let the factory build
// the thrust and look it up in the effect table.
class SkillThrust : public fire_test::fire_fixture_t {
 protected:
  // The factory's thrust of `id` at the origin facing `angle`.
  CMirethSkill7* request(int32_t id, float size, float angle = 0.0f) {
    EXPECT_TRUE(EffectIdLive(id)) << id;
    EffectRequest r;
    r.effect_id = id;
    r.size = size;
    r.facing[0] = angle;
    DropEffectResult(CreateEffect(r));
    const auto thrusts = in_table<CMirethSkill7>();
    return thrusts.size() == 1 ? thrusts[0] : nullptr;
  }
  static void expect_vec(const float* got, const D3DXVECTOR3& want) {
    EXPECT_NEAR(got[0], want.x, 1e-4);
    EXPECT_NEAR(got[1], want.y, 1e-4);
    EXPECT_NEAR(got[2], want.z, 1e-4);
  }
};

// Negative zero compares equal to zero and so also becomes 6, which makes the thrust 5 * 6 = 30
// long. The 256 ball_02 items do not depend on the size.
TEST_F(SkillThrust, ASizeOfZeroIsSix) {
  const struct {
    float size;
    float s;
  } cases[] = {{0.0f, 6.0f}, {2.0f, 2.0f}, {-0.0f, 6.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ClearEffects();
    trace.clear();
    CMirethSkill7* thrust = request(554, c.size);
    ASSERT_NE(thrust, nullptr);
    EXPECT_FLOAT_EQ(thrust->size, 5.0f * c.s);
    const auto flash = showing("circle_04");
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_FLOAT_EQ(flash[0].size.a[0], 6.0f * c.s);
    EXPECT_EQ(showing("ball_02").size(), 256u);
  }
}

TEST_F(SkillThrust, StreaksComeEveryHundredthAndSectionPairsEveryFiftieth) {
  const D3DXVECTOR3 p(1, 0, 2), d(0, 0, 1);
  auto* thrust = new CMirethSkill7(p, d, 10.0f);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef073", "ef044", "ef082", "ef703", "ef810", "ef933"}));
  ASSERT_EQ(models().size(), 1u);  // the thrust cone
  EXPECT_EQ(models()[0]->depth_test, 0);
  // Elapsed runs 0, 0.01, 0.02, 0.04. At 0.04 s there are four streaks and two pairs, so 1 + 2 * 2
  // = 5 models with the cone.
  const struct {
    double step;
    size_t streaks;
    size_t models;
  } timeline[] = {{0.0, 0, 1}, {0.01, 1, 1}, {0.01, 2, 3}, {0.02, 4, 5}};
  for (const auto& t : timeline) {
    // Update reads the total from `elapsed`, so it has to be advanced before the call.
    thrust->elapsed += t.step;
    SCOPED_TRACE(thrust->elapsed);
    EXPECT_TRUE(thrust->Update(t.step));
    EXPECT_EQ(showing("effect06").size(), t.streaks);
    EXPECT_EQ(models().size(), t.models);
  }
  // The first pair: sections 0.7 and 0.35 wide at 0.2 Z along the thrust.
  const auto cones = models();
  // With a length of 10 the first pair belongs at 0.2 * 10 = 2 along the thrust. It starts 4 units
  // further on and its position channel leads to c.
  const D3DXVECTOR3 c = p + 2.0f * d;
  expect_vec(cones[1]->base.position, c + 4.0f * d);
  expect_vec(cones[1]->base.scale, D3DXVECTOR3(1.4f, -5.6f, 1.4f));
  expect_vec(cones[2]->base.scale, D3DXVECTOR3(0.7f, -2.8f, 0.7f));
  expect_vec(cones[1]->channels.position.a, c);
  EXPECT_EQ(cones[1]->depth_test, 0);
  delete thrust;
}

TEST_F(SkillThrust, ALongStepMakesEveryPairUpToTheTenthAndEnds) {
  // 0.2 s is just when the tenth pair is due. The far longer steps must stop at the same ten pairs
  // and not make one for each fiftieth that passed.
  for (const double step : {0.2, 1.0, 1e9}) {
    SCOPED_TRACE(step);
    ClearEffects();
    auto* thrust = new CMirethSkill7(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), 30.0f);
    thrust->elapsed = step;
    EXPECT_FALSE(thrust->Update(step));
    EXPECT_EQ(thrust->steps, 10);
    // The cone and ten pairs: 1 + 2 * 10. From 0.2 Z the pairs advance by 0.1 Z, so the tenth is
    // at 1.1 * 30 = 33.
    ASSERT_EQ(models().size(), 21u);
    // The tenth pair sits at 1.1 Z.
    EXPECT_NEAR(models()[20]->channels.position.a[0], 33.0f, 1e-3f);
    // A false result from a direct Update call does not free the thrust, so the test still has to.
    delete thrust;
  }
}

TEST_F(SkillThrust, StreaksStartAroundThePathAndRunAlongIt) {
  const D3DXVECTOR3 p(0, 1, 0);
  const float angle = 0.8f;
  const D3DXVECTOR3 d(std::sin(angle), 0.0f, std::cos(angle));
  const float z = 20.0f;
  auto* thrust = new CMirethSkill7(p, d, z);
  thrust->elapsed = 0.1;
  thrust->Update(0.1);
  const auto streaks = showing("effect06");
  ASSERT_EQ(streaks.size(), 10u);
  for (const auto& st : streaks) {
    const D3DXVECTOR3 q(st.params.position[0], st.params.position[1], st.params.position[2]);
    const D3DXVECTOR3 out = q - p;
    // The start points lie in the plane through p at right angles to the thrust, in a ring between
    // 6 and 7.2 from p for z = 20.
    EXPECT_NEAR(D3DXVec3Dot(&out, &d), 0.0f, 1e-4f);
    EXPECT_GE(D3DXVec3Length(&out), 0.3f * z - 1e-4f);
    EXPECT_LT(D3DXVec3Length(&out), 0.36f * z + 1e-4f);
    const D3DXVECTOR3 run = D3DXVECTOR3(st.position.a[0], st.position.a[1], st.position.a[2]) - q;
    const float along = D3DXVec3Dot(&run, &d);
    // The length of the run equals its part along d, which holds only if the streak moves straight
    // forward, with no sideways or backward part. For z = 20 it covers 12 to 18 units.
    EXPECT_NEAR(D3DXVec3Length(&run), along, 1e-3f);
    EXPECT_GE(along, 0.6f * z - 1e-3f);
    EXPECT_LT(along, 0.9f * z + 1e-3f);
    EXPECT_GE(st.lifetime, 0.12);
    EXPECT_LT(st.lifetime, 0.18);
  }
  delete thrust;
}

TEST_F(SkillThrust, OnlyTheSmokyFormLeavesPuffs) {
  for (const int32_t id : {554, 608}) {
    SCOPED_TRACE(id);
    ClearEffects();
    trace.clear();
    ASSERT_NE(request(id, 2.0f, 1.0f), nullptr);
    EXPECT_EQ(showing("ball_02").size(), 256u);
    EXPECT_EQ(showing("smoke_00").size(), id == 608 ? 32u : 0u);
  }
}

// The end depends on time alone, so a size or angle that is not a finite number must not keep the
// thrust alive.
TEST_F(SkillThrust, BadSizesAndAnglesStillEndWithTheTenthPair) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float size;
    float angle;
  } cases[] = {{nan, 0.0f}, {inf, 0.0f}, {-1e30f, 0.0f}, {2.0f, nan}, {2.0f, inf}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " at " << c.angle);
    ClearEffects();
    CMirethSkill7* thrust = request(554, c.size, c.angle);
    ASSERT_NE(thrust, nullptr);
    // Six frames of 0.03 s reach 0.18 s and the seventh 0.21 s, the first past 0.2 s.
    EXPECT_EQ(frames_until_gone(thrust, 0.03), 7);  // the tenth pair is due at 0.2 s
  }
}

}  // namespace skill_thrust_test
