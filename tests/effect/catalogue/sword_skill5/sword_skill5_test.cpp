// Sword skill 5: the smoke spiral (pairs per tick however long the step,
// turns and radius along the second) and its three forms.
#include "effect/catalogue/sword_skill5/sword_skill5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../rotate_hits/rotate_fixture.h"
#include "effect/catalogue/rotate_attack/rotate_attack.h"
#include "effect/catalogue/skill_column/skill_column.h"
#include "effect/factory/builder_registry.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/smoke/smoke.h"

namespace sword_skill5_test {

using efEffect::CRotateAttack;
using efEffect::CSwordSkill05;

// Checks the smoke spiral on its own, then the three ids that combine it or a thunder ball with
// the rotating attack, and last the skill hit columns. The spiral is stepped by hand and its puffs
// are read from the trace, where the start position survives later movement. The combined forms
// are inspected right after creation, before any frame runs, so the spiral has not yet added puffs
// of its own to the count. Each case starts from cleared state.
class SwordSkill5 : public rotate_test::rotate_fixture_t {
 protected:
  // The base set-up runs first, then the pictures these effects need are mounted from a pack in
  // the fixture's home folder. A fatal failure here makes gtest skip the test body.
  void SetUp() override {
    rotate_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "skill5.pak",
                                                    {"hit2", "thunder_00", "spark_ball"}));
  }
  std::vector<test_support::traced_item_t> puffs() { return showing("smoke_00"); }
};

TEST_F(SwordSkill5, ALargeStepEmitsEveryCrossedPairAlongTheSpiral) {
  const D3DXVECTOR3 p(1, 0, -2);
  const float size = 8.0f;
  auto* spiral = new CSwordSkill05(p, 2.0f, size, 1.6f);
  EXPECT_EQ(spiral->pass_id, 16);
  frames.step(0.0);
  frames.step(0.25);  // 50 pairs of 0.005 s at once
  const auto made = puffs();
  ASSERT_EQ(made.size(), 100u);
  for (size_t k = 0; k < 50; ++k) {
    // Each pair is placed by its own time and not by the end of the step, otherwise all 50 would
    // land on one spot. For k = 25, f = 0.125: the radius is 0.5625 * 8 = 4.5 and the angle a
    // quarter turn, giving the offset (4.5, 0, 0).
    const float f = static_cast<float>(k * 0.005);
    const float radius = (0.5f * f + 0.5f) * size;
    const float angle = 2.0f * 6.2831855f * f;
    const D3DXVECTOR3 offset(std::sin(angle) * radius, 0, std::cos(angle) * radius);
    // Each puff drifts from where it was made; the trace keeps its start.
    expect_vec(made[2 * k].params.position, p + offset);
    expect_vec(made[2 * k + 1].params.position, p - offset);
    EXPECT_EQ(made[2 * k].pass, 5);
  }
  EXPECT_TRUE(live(spiral));
}

TEST_F(SwordSkill5, TurnsSetThePairsOfTheSecond) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float turns;
    size_t puffs;
  } cases[] = {{2.0f, 400}, {1.0f, 200}, {0.0f, 0}, {-1.0f, 0}, {nan, 0}};
  // One turn takes 100 pairs, so 2 turns give 400 puffs in the second and 1 turn 200. Zero,
  // negative and NaN turns must give no pairs, yet the spiral still has to end after its eight
  // steps.
  for (const auto& c : cases) {
    ClearEffects();
    trace.clear();
    auto* spiral = new CSwordSkill05(D3DXVECTOR3(0, 0, 0), c.turns, 4.0f, 0.8f);
    // Steps of 1/8 s reach 1 s exactly.
    EXPECT_EQ(frames_until_gone(spiral, 0.125), 8) << c.turns;
    EXPECT_EQ(puffs().size(), c.puffs) << c.turns;
  }
}

TEST_F(SwordSkill5, TheFormsShareTheAttackAndDifferInTheMiddle) {
  const struct {
    int32_t id;
    uint32_t spark;
    size_t spirals, balls, bolts, rising, models;
    std::vector<std::string> sounds;
  } cases[] = {
      {198,
       0xC8C83232u,
       1,
       0,
       0,
       0,
       10,
       {"ef060", "ef073", "ef704", "ef810", "ef933", "ef063", "ef064", "ef072", "ef077"}},
      {255,
       0xC8C83232u,
       1,
       0,
       0,
       100,
       10,
       {"ef060", "ef073", "ef704", "ef810", "ef933", "ef063", "ef064", "ef072", "ef077"}},
      {202, 0xC83232C8u, 0, 1, 30, 0, 4, {"ef060", "ef073", "ef704", "ef810", "ef933", "ef153", "ef930b"}},
  };
  for (const auto& c : cases) {
    ClearEffects();
    trace.clear();
    sounds.clear();
    // Restarts the random sequence, so each form is built from the same draws whatever the case
    // before it used.
    reseed();
    EffectRequest request;
    request.size = 9.0f;
    const auto attacks = create<CRotateAttack>(request, c.id);
    ASSERT_EQ(attacks.size(), 1u) << c.id;
    EXPECT_EQ(attacks[0]->spark_colour, c.spark) << c.id;
    // The attack gets a third of the requested size, 9 / 3 = 3.
    EXPECT_FLOAT_EQ(attacks[0]->size, 3.0f);
    EXPECT_EQ(in_table<CSwordSkill05>().size(), c.spirals) << c.id;
    EXPECT_EQ(in_table<CThunderBall>().size(), c.balls) << c.id;
    EXPECT_EQ(in_table<CLightningRun>().size(), c.bolts) << c.id;
    EXPECT_EQ(sounds.names(), c.sounds) << c.id;
    // Two funnels and the rotating hit's two bands; the plain spiral's six
    // fire rings 0.2 s apart.
    const auto meshes = models();
    // Ten models are two funnels, two bands and six fire rings; the thunder form has the first
    // four alone, so the loop below does not run for it.
    EXPECT_EQ(meshes.size(), c.models) << c.id;
    // A negative elapsed time delays a ring: the third one, i = 6, starts at -0.4. The loop begins
    // at 4, so the unsigned i - 4 cannot wrap.
    for (size_t i = 4; i < meshes.size(); ++i) EXPECT_NEAR(meshes[i]->elapsed, -0.2 * (i - 4), 1e-12);
    // The smoky form's puffs rise 2 S, 0.01 s apart, before the spiral starts.
    const auto rising = puffs();
    EXPECT_EQ(rising.size(), c.rising) << c.id;
    for (size_t i = 0; i < rising.size(); ++i) {
      EXPECT_NEAR(rising[i].start_delay, 0.01 * i, 1e-12);
      EXPECT_FLOAT_EQ(rising[i].position.a[1] - rising[i].params.position[1], 18.0f);
    }
  }
}

TEST_F(SwordSkill5, SkillHitFlashesPutColumnsAndSmokeAroundTheTarget) {
  using efEffect::CSkillHit10;
  using efEffect::CSmoke;
  const D3DXVECTOR3 p(2, 1, -3);
  // Id 61 takes size 15, id 183 the request's.
  const struct {
    int32_t id;
    float size;
  } pairs[] = {{61, 15.0f}, {183, 4.0f}};
  // Id 61 ignores the requested 4 and uses 15. The clouds stand an eighth of the size above the
  // target: 1 + 1.875 = 2.875 for id 61 and 1 + 0.5 = 1.5 for id 183.
  for (const auto& c : pairs) {
    ClearEffects();
    EffectRequest request;
    request.position[0] = p.x;
    request.position[1] = p.y;
    request.position[2] = p.z;
    request.size = 4.0f;
    const auto clouds = create<CSmoke>(request, c.id);
    ASSERT_EQ(clouds.size(), 2u) << c.id;
    for (const CSmoke* cloud : clouds) {
      expect_vec(&cloud->position.x, D3DXVECTOR3(p.x, p.y + c.size / 8.0f, p.z));
      EXPECT_EQ(cloud->end_radius, c.size);
      EXPECT_EQ(cloud->start_radius, 0.0f);
      EXPECT_EQ(cloud->colour, 0x50F0F0F0u);
      EXPECT_DOUBLE_EQ(cloud->elapsed, 0.2);
    }
    EXPECT_EQ(in_table<CSkillHit10>().size(), 1u) << c.id;
  }

  ClearEffects();
  sounds.clear();
  const float s = 10.0f;
  SpawnSkillHitRing(p, s);
  const auto columns = in_table<CSkillHit10>();
  ASSERT_EQ(columns.size(), 7u);
  // Column 0 is left out here; the other six stand 60 degrees apart on a circle of radius 0.8 * 10
  // = 8. Column 2 has the angle π/3 and so the offset (4, 0, 6.93).
  for (size_t i = 1; i < 7; ++i) {
    const float a = static_cast<float>(i - 1) * 3.14159265f / 3.0f;
    expect_vec(&columns[i]->position.x, p + 0.8f * s * D3DXVECTOR3(std::cos(a), 0, std::sin(a)));
    EXPECT_FLOAT_EQ(columns[i]->size, 0.06f * s);
    EXPECT_EQ(columns[i]->sound, 1);
  }
  const auto names = sounds.names();
  // Fatal because names.size() - 2 is unsigned and would wrap to a huge index with fewer than two
  // names. Reading from the end skips the sounds that the columns add before these two.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "ef078c");
  EXPECT_EQ(names.back(), "ef079");
  EXPECT_TRUE(EffectIdLive(184));
}

}  // namespace sword_skill5_test
