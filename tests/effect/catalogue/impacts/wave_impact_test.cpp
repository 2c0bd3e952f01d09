// The impact wave: one ring when made and one at the first tick of its
// interval, however long the step, and an interval that never ticks.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/catalogue/impacts/impacts.h"
#include "effect/tween/tweens.h"

namespace wave_impact_test {

using efEffect::CWaveImpact;

// Drives the wave by hand: each test sets elapsed, calls Update itself and reads the rings back
// through models(). Update reports by its return value whether the wave goes on and does not
// delete it, so each test must delete the wave it made. The looping tests also clear the effect
// table, since rings left from one case would be counted in the next.
class WaveImpact : public fire_test::fire_fixture_t {};

TEST_F(WaveImpact, ItMakesTwoRingsEvenWhenALongStepSpansSeveralIntervals) {
  const struct {
    double step;
    bool going;
    size_t rings;
  } cases[] = {{0.05, true, 1}, {0.1, false, 2}, {0.35, false, 2}, {5.0, false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    sounds.clear();
    CWaveImpact* wave = SpawnWaveImpact(D3DXVECTOR3(0, 0, 0), 2.0f);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef073"}));
    EXPECT_EQ(models().size(), 1u);
    wave->elapsed = c.step;
    EXPECT_EQ(wave->Update(c.step), c.going);
    EXPECT_EQ(models().size(), c.rings);
    // The counter runs one ahead of the rings made: 2 after the ring of the constructor, 3 after
    // the ring of the first tick. A step of 0.35 passes 0.1, 0.2 and 0.3 and still leaves it at 3.
    EXPECT_EQ(wave->rings, static_cast<int32_t>(c.rings) + 1);
    delete wave;
    ClearEffects();
  }
}

TEST_F(WaveImpact, EachRingIsAFlatRingOfTheWaveColoursSizeAndLifetime) {
  const D3DXVECTOR3 p(4, 1, -2);
  CWaveImpact* wave = SpawnWaveImpact(p, 3.0f);
  wave->elapsed = 0.1;
  wave->Update(0.1);
  const auto rings = models();
  ASSERT_EQ(rings.size(), 2u);
  for (const CEffectModel* ring : rings) {
    EXPECT_DOUBLE_EQ(ring->lifetime, 0.4);
    EXPECT_EQ(ring->base.first_colour, 0x4B6464C8u);
    EXPECT_EQ(ring->base.last_colour, 0x5AC86432u);
    EXPECT_EQ(ring->base.position[0], p.x);
    EXPECT_EQ(ring->base.position[2], p.z);
    EXPECT_EQ(ring->base.uv[3], 1.0f);
    EXPECT_EQ(ring->channels.scale.a[0], 3.0f);
    EXPECT_EQ(ring->channels.scale.a[1], 0.0f);
    EXPECT_EQ(ring->face_camera, 0);
  }
  delete wave;
}

TEST_F(WaveImpact, AnIntervalThatNeverTicksEndsItAtItsFirstUpdateWithOneRing) {
  for (double interval : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(interval);
    auto* wave = new CWaveImpact(D3DXVECTOR3(0, 0, 0), 0.4, interval, 1.0f);
    EXPECT_FALSE(wave->Update(0.0));
    EXPECT_EQ(models().size(), 1u);
    delete wave;
    ClearEffects();
  }
}

}  // namespace wave_impact_test
