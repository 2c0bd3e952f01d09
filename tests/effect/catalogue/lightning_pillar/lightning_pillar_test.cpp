// The lightning pillar's two sets, its start delay and waiting marker, its
// size-0 beam, its flashes and nine rings; the ring of eight pillars; the
// ids that name them.
#include "effect/catalogue/lightning_pillar/lightning_pillar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../lightning_pillar/pillar_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/lightning/effect_thunder.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/tween/tweens.h"

namespace lightning_pillar_test {

using efEffect::COlwynSkill7;

// Pillars are built directly, by the ring spawner or by the factory, and read back through
// in_table, trace and parked(). A delay of d is held as an elapsed of -d on the pillar and its
// volts and as a start_delay of d on its drawn pieces, while parked() gives the waiting sounds
// with the sign turned back.
class LightningPillar : public pillar_test::pillar_fixture_t {};

TEST_F(LightningPillar, EachSetColoursItsPiecesAndTheDelayHoldsThemBackBehindAMarker) {
  const struct {
    uint8_t flag;
    const char* beam;
    uint32_t glow, marker;
    bool rebound_bolts;
  } sets[] = {{1, "beam_00", 0xA06464C8u, 0xFF6464C8u, false},
              {0, "beam_02", 0xA0C86432u, 0xFFC86432u, true}};
  const float s = 4.0f;
  const D3DXVECTOR3 p(2, 0, 3);
  for (const auto& set : sets) {
    SCOPED_TRACE(set.beam);
    // Table and trace carry over from set to set, and without both clears the second set would
    // find its counts of 4 volts and 5 items doubled.
    ClearEffects();
    trace.clear();
    new COlwynSkill7(p, set.flag, 0.5, s);
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(picture(items[0]), set.beam);
    EXPECT_EQ(items[0].params.uv[3], 5.0f);
    EXPECT_EQ(items[0].size.a[0], 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(items[static_cast<size_t>(i)].start_delay, 0.5);
    // Each glow is 1.2 times as large as the one before: 4, 4.8 and 5.76 at s = 4.
    const float glows[] = {s, 1.2f * s, 1.44f * s};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(items[1 + static_cast<size_t>(i)].params.colour, set.glow);
      EXPECT_EQ(items[1 + static_cast<size_t>(i)].size.a[0], glows[i]);
    }
    // The marker is on show at once, brightens for the delay, holds 0.5 s
    // and fades over the last 0.5 s of its d + 1 s.
    const auto& marker = items[4];
    EXPECT_EQ(picture(marker), "ball_02");
    EXPECT_EQ(marker.params.colour, set.marker);
    EXPECT_EQ(marker.params.size[0], s);
    EXPECT_DOUBLE_EQ(marker.lifetime, 1.5);
    EXPECT_DOUBLE_EQ(marker.start_delay, 0.0);
    // Both marks are fractions of the marker's 1.5 s life: it is fully bright at 0.5 s, a third of
    // the way, and starts to fade at 1.0 s, two thirds of the way.
    EXPECT_FLOAT_EQ(marker.opacity.a[0], 0.5f / 1.5f);
    EXPECT_FLOAT_EQ(marker.opacity.b[0], 1.0f / 1.5f);
    const auto volts = in_table<CLightningVolt>();
    ASSERT_EQ(volts.size(), 4u);
    const D3DXVECTOR3 feet[] = {p + D3DXVECTOR3(1, 0, 0), p - D3DXVECTOR3(1, 0, 0), p + D3DXVECTOR3(0, 0, 1),
                                p - D3DXVECTOR3(0, 0, 1)};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(volts[i]->end, feet[i]);
      EXPECT_EQ(volts[i]->half_width, 0.0875f * s);
      EXPECT_EQ(volts[i]->pointed_ends, 1);
      EXPECT_EQ(volts[i]->depth_test, 0);
      EXPECT_DOUBLE_EQ(volts[i]->elapsed, -0.5);
      EXPECT_EQ(volts[i]->texture != nullptr, set.rebound_bolts);
    }
    const auto sounds = parked();
    ASSERT_EQ(sounds.size(), 6u);
    const char* names[] = {"ef909", "ef153", "ef933", "ef931", "ef930b", "ef803"};
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(sounds[i].first, names[i]);
      EXPECT_DOUBLE_EQ(sounds[i].second, 0.5);
    }
  }
}

TEST_F(LightningPillar, WithoutADelayThereIsNoMarkerAndTheSoundsPlayAtOnce) {
  // Zero, negative and NaN delays all count as none. Four items remain of the five because the
  // marker is left out, and the six sounds go straight to the recorder instead of being parked.
  for (double delay : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(delay);
    ClearEffects();
    trace.clear();
    effect_test::sound_recorder_t sounds;
    new COlwynSkill7(D3DXVECTOR3(0, 0, 0), 1, delay, 2.0f);
    EXPECT_EQ(trace.items().size(), 4u);
    EXPECT_EQ(sounds.names().size(), 6u);
    EXPECT_TRUE(parked().empty());
    frames.step(0.1);  // the names are free again
  }
}

TEST_F(LightningPillar, ASizeWithoutMeaningDrawsTheBeamsPictureOnce) {
  for (float s : {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(s);
    ClearEffects();
    trace.clear();
    auto* pillar = new COlwynSkill7(D3DXVECTOR3(0, 0, 0), 1, 0.0, s);
    ASSERT_FALSE(trace.items().empty());
    // The three sizes are all stored as 0, and the beam's uv[3] falls back to 1, so no infinity or
    // NaN reaches it.
    EXPECT_EQ(trace.items()[0].params.uv[3], 1.0f);
    EXPECT_EQ(pillar->size, 0.0f);
    EXPECT_LT(frames_until_gone(pillar, 0.1), 100);
  }
}

TEST_F(LightningPillar, FlashesAtTheHundredthThenARingATenthEndingWithTheNinth) {
  auto* pillar = new COlwynSkill7(D3DXVECTOR3(0, 0, 0), 0, 0.0, 2.0f);
  frames.step(0.0);
  // Drops the pieces drawn at construction, so that the first item left below is a flash.
  trace.clear();
  // The clock stands at 0.005 s here and at 0.015 s after the next step, on either side of the
  // flashes' 0.01 s.
  frames.step(0.005);
  EXPECT_EQ(traced("circle_11"), 0u);
  frames.step(0.01);
  EXPECT_EQ(traced("circle_11"), 2u);
  EXPECT_EQ(traced("circle_04"), 1u);
  ASSERT_FALSE(trace.items().empty());
  EXPECT_EQ(trace.items()[0].params.colour & 0x00FFFFFFu, 0x00C86432u);
  frames.step(0.01);
  EXPECT_EQ(traced("circle_11"), 2u);  // once only
  // These eight steps bring the clock to 0.825 s. The 0.025 s over keeps it clear of the tenths,
  // where rounding could decide a ring; the next step, to 0.925 s, makes the ninth and ends the
  // pillar.
  for (int i = 0; i < 8; ++i) frames.step(0.1);
  ASSERT_TRUE(live(pillar));
  EXPECT_EQ(pillar->rings_made, 8u);
  frames.step(0.1);
  EXPECT_FALSE(live(pillar));
  // One long step: still nine rings.
  ClearEffects();
  auto* long_one = new COlwynSkill7(D3DXVECTOR3(0, 0, 0), 1, 0.0, 2.0f);
  frames.step(0.0);
  frames.step(5.0);
  EXPECT_FALSE(live(long_one));
  EXPECT_EQ(in_table<CEffectModel>().size(), 9u);
}

TEST_F(LightningPillar, TheRingOfEightHasRadiusFifteenAndAllStartAfterASecond) {
  const D3DXVECTOR3 p(10, 1, -5);
  for (float s : {0.5f, 4.0f}) {
    SCOPED_TRACE(s);
    ClearEffects();
    effect_test::sound_recorder_t sounds;
    SpawnOlwynSkill7Ring(p, s);
    EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef077"});
    const auto pillars = in_table<COlwynSkill7>();
    ASSERT_EQ(pillars.size(), 8u);
    int on_circle = 0, at_centre = 0;
    for (const COlwynSkill7* pillar : pillars) {
      const D3DXVECTOR3 off = pillar->position - p;
      const float r = D3DXVec3Length(&off);
      on_circle += std::fabs(r - 15.0f) < 1e-4f;
      at_centre += r < 1e-6f;
      EXPECT_EQ(off.y, 0.0f);
      EXPECT_EQ(pillar->colour_flag, 1);
      EXPECT_DOUBLE_EQ(pillar->elapsed, -1.0);
    }
    EXPECT_EQ(on_circle, 7);
    EXPECT_EQ(at_centre, 1);
    const auto waiting = parked();
    // Six sounds wait for each of the eight pillars and two more for the ring itself: 50 in all,
    // besides ef077, which plays at once.
    ASSERT_EQ(waiting.size(), 8u * 6u + 2u);
    for (const auto& sound : waiting) EXPECT_DOUBLE_EQ(sound.second, 1.0);
    // Nothing of the pillars' own timeline before 1 s; rings after it.
    frames.step(0.0);
    for (int i = 0; i < 9; ++i) frames.step(0.1);
    EXPECT_TRUE(in_table<CEffectModel>().empty());
    EXPECT_EQ(sounds.names().size(), 1u);
    frames.step(0.25);  // the wait ends: each pillar starts
    frames.step(0.1);
    // One ring a pillar. The step of 0.25 s overran the wait by 0.15 s; at a ring a tenth, a clock
    // that kept this excess would now stand at 0.25 s and show two each, 16 in all.
    EXPECT_EQ(in_table<CEffectModel>().size(), 8u);
    // ef077 and the six names of a pillar make 7. All eight pillars ask for the same six, so this
    // is a lower bound.
    EXPECT_GE(sounds.names().size(), 7u);
  }
}

TEST_F(LightningPillar, TheIdsBuildTheirPillars) {
  for (int32_t id : {196, 344, 463}) EXPECT_TRUE(EffectIdLive(id)) << id;
  EffectRequest request;
  request.size = 4.0f;
  request.parameter2 = effect_word_t::of_float(0.5f);
  auto made = create<COlwynSkill7>(request, 344);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->colour_flag, 0);
  // 344 builds size 7 from a request for 4 but takes its delay from parameter2.
  EXPECT_EQ(made[0]->size, 7.0f);
  EXPECT_DOUBLE_EQ(made[0]->elapsed, -0.5);
  ClearEffects();
  trace.clear();
  // The raw size 0 of 196 draws the beam's picture once.
  request.size = 0.0f;
  // parameter2 still holds 0.5 here, yet the pillar's clock starts at 0: 196 does not read it as a
  // delay.
  made = create<COlwynSkill7>(request, 196);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->colour_flag, 1);
  EXPECT_DOUBLE_EQ(made[0]->elapsed, 0.0);
  ASSERT_FALSE(trace.items().empty());
  EXPECT_EQ(trace.items()[0].params.uv[3], 1.0f);
  ClearEffects();
  request.size = 2.0f;
  EXPECT_EQ(create<COlwynSkill7>(request, 463).size(), 8u);
}

}  // namespace lightning_pillar_test
