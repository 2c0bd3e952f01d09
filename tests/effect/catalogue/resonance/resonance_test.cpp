// The resonance: its pulses by step (a long one makes every pulse left and
// ends it), each pulse's ring and band colours against the engine's replay;
// and the shock hit twice through the factory, each piece at its delay.
#include "effect/catalogue/resonance/resonance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/sound/sound_effect.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"

namespace resonance_test {

using efEffect::CResonance;

class Resonance : public fire_test::fire_fixture_t {
 protected:
  // The pictures can be mounted only once the base has made the home directory. With the delayed
  // sounds installed, a sound that has to wait stands in the effect table, where the shock hit
  // test finds it.
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "resonance.pak",
                                                    {"effect01", "hit1", "hit2", "thunder_04"}));
    InstallDelayedSounds();
  }
  // The start delays of the traced items showing `name`, sorted.
  std::vector<double> delays_of(const char* name) {
    // Sorting makes the result independent of the order in which the pieces are made, so
    // overlapping hits can be compared with a plain list.
    std::vector<double> found;
    for (const auto& item : showing(name)) found.push_back(item.start_delay);
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_F(Resonance, PulsesComeEvery0_09sAndALongStepMakesEveryPulseLeftAndEndsTheEffect) {
  // Pulse k is due at k × 0.09 s, so the seventh and last comes at 0.63 s. Steps of 0.05, 0.05 and
  // 0.09 reach 0.05, 0.10 and 0.19 s and give 0, 1 and 2. The time left over is carried on: 0.62
  // and 0.625 s both stand at six, and 0.725 s passes the last. A step of 1e9 s still makes no
  // more than seven.
  const struct {
    std::vector<double> steps;
    std::vector<size_t> rings;  // pulses after each step
  } cases[] = {
      {{0.05, 0.05, 0.09}, {0, 1, 2}}, {{0.2, 1.0}, {2, 7}}, {{1.0}, {7}},
      {{0.62, 0.005, 0.1}, {6, 6, 7}}, {{1e9}, {7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.steps));
    ClearEffects();
    trace.clear();
    auto* resonance = new CResonance(D3DXVECTOR3(0, 0, 0), 1.0f);
    frames.step(0.0);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      frames.step(c.steps[i]);
      // The trace is not cleared between steps, so the counts are running totals.
      EXPECT_EQ(traced("circle_18"), c.rings[i]) << i;
      EXPECT_EQ(live(resonance), c.rings[i] < 7u) << i;
    }
    // The flash of its start: two rings, the second 0.08 s later.
    EXPECT_EQ(delays_of("circle_11"), (std::vector<double>{0.0, 0.08}));
  }
}

TEST_F(Resonance, EachPulseRunsFromItsColourToTheNextAndTheSeventhBackToTheFirst) {
  // The eighth entry repeats the first, which lets the loop read k + 1 for the seventh pulse
  // without wrapping the index.
  const uint32_t colours[] = {0xC8C83232u, 0xC8C86432u, 0xC8969632u, 0xC832C832u,
                              0xC86464C8u, 0xC83232C8u, 0xC8643296u, 0xC8C83232u};
  const D3DXVECTOR3 p(1, 2, 3);
  const float s = 2.0f;
  SpawnResonance(p, s);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef109", "ef805", "se910", "se911", "ef060", "ef073"}));
  frames.step(0.0);
  // One second lies past the last pulse at 0.63 s, so this single step makes all seven and ends
  // the effect.
  frames.step(1.0);
  EXPECT_TRUE(in_table<CResonance>().empty());
  const auto rings = showing("circle_18");
  const auto bands = models();
  ASSERT_EQ(rings.size(), 7u);
  ASSERT_EQ(bands.size(), 7u);
  smoke_test::replay_t r = replay();
  for (size_t k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    const uint32_t a = colours[k], b = colours[k + 1];
    EXPECT_EQ(rings[k].params.colour, a);
    EXPECT_EQ(rings[k].pass, 5);
    EXPECT_DOUBLE_EQ(rings[k].lifetime, 0.4);
    EXPECT_FLOAT_EQ(rings[k].params.size[0], 0.64f * s);
    EXPECT_FLOAT_EQ(rings[k].size.a[0], 3.2f * s);
    EXPECT_EQ(rings[k].colour.func, TweenVec4);
    EXPECT_EQ(rings[k].colour.ease, EaseLinear);
    // The ring starts in its own colour, and the tween ends in the next pulse's, split into red,
    // green and blue between 0 and 1. Each ring thus leads over to the one that follows.
    EXPECT_FLOAT_EQ(rings[k].colour.a[0], static_cast<float>(b >> 16 & 0xFF) / 255.0f);
    EXPECT_FLOAT_EQ(rings[k].colour.a[1], static_cast<float>(b >> 8 & 0xFF) / 255.0f);
    EXPECT_FLOAT_EQ(rings[k].colour.a[2], static_cast<float>(b & 0xFF) / 255.0f);

    // The band: a's colour at 0.625 of its alpha (125), its top edge clear.
    const CEffectModel& band = *bands[k];
    const float phi = 6.2831855f * r.r();
    EXPECT_EQ(band.base.first_colour, a & 0x00FFFFFFu);
    // The alpha 0xC8 is 200, and 200 × 0.625 = 125. The two colours differ in alpha alone, so the
    // band fades across its height without changing hue.
    EXPECT_EQ(band.base.last_colour, (a & 0x00FFFFFFu) | 125u << 24);
    EXPECT_FLOAT_EQ(band.base.rotation, phi);
    // Over its life the band turns a further twentieth of π, which is 9 degrees, from wherever it
    // started.
    EXPECT_FLOAT_EQ(band.channels.rotation.a[0], phi + 0.15707964f);
    // The band spreads five times as wide while its height sinks to a third. At s = 2 it goes from
    // 0.8 wide and 0.6 high to 4 wide and 0.2 high.
    const float from[3] = {0.4f * s, 0.3f * s, 0.4f * s}, to[3] = {2.0f * s, 0.1f * s, 2.0f * s};
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(band.base.scale[i], from[i]);
      EXPECT_FLOAT_EQ(band.channels.scale.a[i], to[i]);
    }
    EXPECT_FLOAT_EQ(band.base.position[1], p.y);
    EXPECT_FLOAT_EQ(band.base.uv[2], 4.0f);
    EXPECT_EQ(band.channels.opacity.ease, EaseSquare);
    EXPECT_FLOAT_EQ(band.channels.opacity.a[0], 0.2f);
    EXPECT_FLOAT_EQ(band.channels.opacity.b[0], 0.6f);
    EXPECT_DOUBLE_EQ(band.lifetime, 0.4);
    EXPECT_EQ(band.pass_id, 5);
    EXPECT_NE(band.texture, nullptr);
  }
}

TEST_F(Resonance, Id584StrikesTwoShockHitsWithTheSecondAFifteenthOfASecondLater) {
  EXPECT_TRUE(EffectIdLive(583));
  EXPECT_TRUE(EffectIdLive(584));
  EffectRequest request;
  request.effect_id = 584;
  request.size = 2.0f;
  // No frame is run after this, so every piece still holds its untouched start delay. Models,
  // bolts and sounds keep it as a negative elapsed time, which is why the checks below negate it.
  DropEffectResult(CreateEffect(request));
  std::vector<double> rings;
  for (const CEffectModel* ring : models()) {
    rings.push_back(-ring->elapsed);
    EXPECT_EQ(ring->face_camera, 1);
    EXPECT_EQ(ring->base.first_colour, 0x506464C8u);
    EXPECT_EQ(ring->base.last_colour, 0x64969632u);
    EXPECT_FLOAT_EQ(ring->channels.scale.a[0], 4.0f);
  }
  std::sort(rings.begin(), rings.end());
  // Each hit has two rings 0.07 s apart and two flashes 0.05 s apart, the first of each at 0.1 s.
  // The second hit repeats these times 0.15 s later: 0.1 and 0.17 become 0.25 and 0.32.
  const std::vector<double> want_rings{0.1, 0.17, 0.25, 0.32}, want_flashes{0.1, 0.15, 0.25, 0.3};
  ASSERT_EQ(rings.size(), 4u);
  const std::vector<double> flashes = delays_of("hit1");
  ASSERT_EQ(flashes.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(rings[i], want_rings[i], 1e-6) << i;
    EXPECT_NEAR(flashes[i], want_flashes[i], 1e-6) << i;
  }
  for (const auto& flash : showing("hit1")) {
    EXPECT_EQ(flash.params.colour, 0xC8A0A032u);
    EXPECT_FLOAT_EQ(flash.size.a[0], 2.8f);
  }
  // The streak bursts start with the rest of their hit.
  const auto streaks = showing("hit2");
  ASSERT_EQ(streaks.size(), 24u);
  // The trace keeps the order of creation, so the first twelve streaks belong to the first hit and
  // the rest to the second, which may not start before 0.1 + 0.15 s.
  for (size_t i = 0; i < streaks.size(); ++i) EXPECT_GE(streaks[i].start_delay, i < 12 ? 0.1 : 0.25 - 1e-6);
  // Thirty bolts a hit out to 2 × 0.6 × size, the second hit's from 0.15 s.
  const auto bolts = in_table<CLightningRun>();
  ASSERT_EQ(bolts.size(), 60u);
  size_t late = 0;
  for (const CLightningRun* bolt : bolts) {
    const D3DXVECTOR3 reach = bolt->end - D3DXVECTOR3(0, 0, 0);
    EXPECT_NEAR(D3DXVec3Length(&reach), 2.4f, 1e-4f);
    EXPECT_GE(-bolt->elapsed, 0.0);
    EXPECT_LT(-bolt->elapsed, 0.45);
    // The two hits' bolts are not told apart here. All thirty of the second start at 0.15 s or
    // later and some of the first may as well, so the count is a lower bound.
    late += -bolt->elapsed >= 0.15 - 1e-6;
  }
  EXPECT_GE(late, 30u);
  // Both sounds wait for the rest of each hit.
  std::vector<std::pair<std::string, double>> waiting;
  for (const CSoundEffect* sound : in_table<CSoundEffect>())
    waiting.emplace_back(sound->name, std::round(-sound->elapsed * 1000.0) / 1000.0);
  std::sort(waiting.begin(), waiting.end());
  EXPECT_EQ(waiting, (std::vector<std::pair<std::string, double>>{
                         {"ef044", 0.1}, {"ef044", 0.25}, {"ef048", 0.1}, {"ef048", 0.25}}));
}

// A NaN added to the pieces' own delays would make each of them NaN, and none would compare as
// due. It has to count as 0, which leaves the times of a first hit.
TEST_F(Resonance, AShockHitWithADelayThatIsNotANumberStartsAsWithoutOne) {
  SpawnShockHit(D3DXVECTOR3(0, 0, 0), 1.0f, std::numeric_limits<double>::quiet_NaN());
  const std::vector<double> flashes = delays_of("hit1");
  ASSERT_EQ(flashes.size(), 2u);
  EXPECT_NEAR(flashes[0], 0.1, 1e-9);
  EXPECT_NEAR(flashes[1], 0.15, 1e-9);
  // The rings are due at 0.1 and 0.17 s. The tolerance of 0.07 around 0.1 takes in both, and a NaN
  // would fail it.
  for (const CEffectModel* ring : models()) EXPECT_NEAR(-ring->elapsed, 0.1, 0.07 + 1e-9);
}

}  // namespace resonance_test
