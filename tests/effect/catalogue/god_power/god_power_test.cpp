// The god power: the ids bound; the charge rings one after another; the blow
// in the one step that reaches the charge time; motes and return rings to
// their counts however long the step; return rings starting at the
// position for a direction straight up.
#include "effect/catalogue/god_power/god_power.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/thrust_hits/thrust_hits.h"
#include "effect/sound/sound_effect.h"

namespace god_power_test {

using efEffect::CGodPower;
using efEffect::CHitThrust2;

// Runs god powers past their charge time and counts what appears: rings as models in the effect
// table, motes and blow sparks in the trace, the blow itself as a CHitThrust2. One test creeps up
// on the charge time to pin the blow to a single step, and another crosses everything in one long
// step to show that the counts hold whatever the frame rate. The last looks only at where a return
// ring starts.
class GodPower : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    InstallDelayedSounds();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "god.pak",
                                                    {"effect01", "explo_00", "spark_ball"}));
  }
  // The rings are told apart by their lifetime alone: 0.3 s for a charge ring and 0.4 s for a
  // return ring.
  static std::vector<CEffectModel*> models_living(double lifetime) {
    std::vector<CEffectModel*> found;
    for (CEffectModel* m : models())
      if (m->lifetime == lifetime) found.push_back(m);
    return found;
  }
};

TEST_F(GodPower, EveryGodPowerIdIsLive) {
  for (const int32_t id : {67, 193, 575}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

TEST_F(GodPower, SixChargeRingsLandTheBlowAtNinetyHundredthsInExactlyOneStep) {
  SpawnGodPowerFlash(D3DXVECTOR3(1.0f, 0.0f, 2.0f), 1.0f);
  const auto powers = in_table<CGodPower>();
  ASSERT_EQ(powers.size(), 1u);
  // Six rings, each starting 0.15 s after the one before, fill 6 × 0.15 = 0.9 s. The last starts
  // at 0.75 s.
  EXPECT_DOUBLE_EQ(powers[0]->charge_time, 0.9);
  const auto charge = models_living(0.3);
  ASSERT_EQ(charge.size(), 6u);
  for (size_t i = 0; i < charge.size(); ++i) EXPECT_NEAR(charge[i]->elapsed, -0.15 * i, 1e-12) << i;
  frames.step(0.0);
  for (int i = 0; i < 8; ++i) frames.step(0.1);  // 0.8 s
  EXPECT_TRUE(in_table<CHitThrust2>().empty());
  EXPECT_EQ(powers[0]->motes_made, 0);
  // Cleared before the blow is due, so that the 24 sparks counted below belong to it alone.
  trace.clear();
  frames.step(0.05);  // 0.85 s
  EXPECT_TRUE(in_table<CHitThrust2>().empty());
  frames.step(0.1);  // 0.95 s
  EXPECT_EQ(in_table<CHitThrust2>().size(), 1u);
  EXPECT_EQ(traced("spark_ball"), 24u);
  // The ticks at 0.86 and 0.88 come before the charge time, yet they count, because the step that
  // reaches 0.9 s makes up all of its own ticks. Steps that end earlier make no motes.
  EXPECT_EQ(powers[0]->motes_made, 5);  // every 0.02-s tick of the step, 0.86 … 0.94
  // A further step past the charge time must not land the blow again, so both counts stay as they
  // were.
  frames.step(0.1);
  EXPECT_EQ(in_table<CHitThrust2>().size(), 1u);
  EXPECT_EQ(traced("spark_ball"), 24u);
  // The odd charge rings' sounds, each pair as its ring starts.
  const auto names = sounds.names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "ef109"), 3);
  EXPECT_EQ(std::count(names.begin(), names.end(), "ef70z"), 3);
}

TEST_F(GodPower, OneLongStepMakesEveryMoteAndRingAndEnds) {
  auto* power = new CGodPower(D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(3.0f, 0.0f, 4.0f), 2, 2.0f);
  // The direction is brought to length 1: (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
  EXPECT_FLOAT_EQ(power->direction.x, 0.6f);
  frames.step(0.0);
  trace.clear();
  // Ticks of 0.02 s would give some 250 motes in 5 s, so the 24 motes and the three return rings
  // below are caps. They must all be made in this step, because the power is gone at its end.
  frames.step(5.0);
  EXPECT_FALSE(live(power));
  const auto motes = showing("ball_02");
  ASSERT_EQ(motes.size(), 24u);
  EXPECT_EQ(motes[1].params.colour, 0x6464FA14u);
  EXPECT_EQ(motes[12].params.colour, 0x64FFFFFFu);
  EXPECT_FLOAT_EQ(motes[0].position.a[2], 0.8f * 5.0f * 2.0f);
  EXPECT_EQ(models_living(0.4).size(), 3u);
}

TEST_F(GodPower, ReturnRingsStartAtThePositionOnlyForADirectionStraightUp) {
  const D3DXVECTOR3 p(2.0f, 1.0f, -3.0f);
  // About 8° off the vertical: close to straight up, but still a direction that moves the start
  // 0.8 along it.
  const D3DXVECTOR3 near_up(0.0f, 0.99f, 0.141f);
  const struct {
    D3DXVECTOR3 direction;
    D3DXVECTOR3 start;
  } cases[] = {
      {D3DXVECTOR3(0.0f, 1.0f, 0.0f), p},
      {D3DXVECTOR3(0.0f, 0.0f, 1.0f), p + D3DXVECTOR3(0.0f, 0.0f, 0.8f)},
      {near_up, p + 0.8f * near_up / D3DXVec3Length(&near_up)},
  };
  for (const auto& c : cases) {
    ClearEffects();
    new CGodPower(p, c.direction, 0, 1.0f);
    frames.step(0.0);
    frames.step(0.1);
    const auto rings = models_living(0.4);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0]->base.position[0], c.start.x, 1e-5f);
    EXPECT_NEAR(rings[0]->base.position[1], c.start.y, 1e-5f);
    EXPECT_NEAR(rings[0]->base.position[2], c.start.z, 1e-5f);
    // Back to the position, widening.
    EXPECT_FLOAT_EQ(rings[0]->channels.position.a[1], p.y);
    EXPECT_FLOAT_EQ(rings[0]->channels.scale.a[0], 4.8f);
  }
}

}  // namespace god_power_test
