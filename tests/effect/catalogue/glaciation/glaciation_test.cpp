// The glaciation: its spike directions, how many spikes a step grows, the
// closing sounds, the bounds quad, the shatter of every spike; the ice glint
// and the ice burst with their draws on a seeded engine.
#include "effect/catalogue/glaciation/glaciation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "glaciation_fixture.h"

namespace glaciation_test {

using efEffect::CGlaciation;

// Drives glaciations through their whole life and checks what each stage leaves in the effect
// table, the trace and the list of sounds. Most tests call advance by hand, which moves the clock
// and then updates, so they can stop at an exact moment; others let the frame loop run the effect,
// which is what brings the start delay into play. The ice glint and the ice bursts are plain spawn
// functions, checked from the items they make. The draw counts matter as much as the looks,
// because everything shares one seeded engine and an extra draw would shift all later ones.
class Glaciation : public glaciation_fixture_t {
 protected:
  // AddBounds appends to the list it is given, so a fresh one holds just this effect's quads, and
  // an empty result means it gave none.
  static std::vector<EffectBounds> bounds_of(CEffect* effect) {
    std::vector<EffectBounds> out;
    effect->AddBounds(out);
    return out;
  }
};

TEST_F(Glaciation, SpikeDirectionsRiseInRingsOfOneThreeSixNineAndSix) {
  const auto& table = GlaciationSpikeDirections();
  const struct {
    // The rings follow one another without a gap and cover 1 + 3 + 6 + 9 + 6 = 25 entries. Their
    // elevations fall in steps of 22.5°, from straight up to flat.
    int first, count;
    float elevation, azimuth;  // of the ring's first entry
  } rings[] = {{0, 1, 1.5707964f, 0.0f},
               {1, 3, 1.1780972f, 0.0f},
               {4, 6, 0.7853982f, 1.0471976f},
               {10, 9, 0.3926991f, 0.5235988f},
               {19, 6, 0.0f, 0.34906587f}};
  for (const auto& ring : rings)
    for (int k = 0; k < ring.count; ++k) {
      SCOPED_TRACE(ring.first + k);
      const D3DXVECTOR3& u = table[ring.first + k];
      EXPECT_NEAR(D3DXVec3Length(&u), 1.0f, 1e-5f);
      EXPECT_NEAR(u.y, std::sin(ring.elevation), 1e-5f);
      // The entries of a ring are spread evenly from its first azimuth. In the ring of six, entry
      // 5 is k = 1 and lies at 60° + 60° = 120°.
      const float azimuth = ring.azimuth + 6.2831855f * k / ring.count;
      // Straight up has no azimuth to compare, so the single top entry is checked as a whole after
      // the loop.
      if (ring.count > 1) {
        EXPECT_NEAR(u.x, std::cos(ring.elevation) * std::cos(azimuth), 1e-5f);
        EXPECT_NEAR(u.z, std::cos(ring.elevation) * std::sin(azimuth), 1e-5f);
      }
    }
  EXPECT_EQ(table[0], D3DXVECTOR3(0, 1, 0));
}

TEST_F(Glaciation, ALongStepGrowsManySpikesAtOnceButNeverMoreThan25) {
  auto* glaciation = new CGlaciation(D3DXVECTOR3(0, 0, 0), 0, 1.3, 0.0, 0.5f);
  EXPECT_TRUE(advance(glaciation, 0.0));
  EXPECT_EQ(glaciation->spikes_made, 0u);
  // Spikes come one per 0.01 s, so the ticks from 0.01 to 0.05 give five in this one step.
  EXPECT_TRUE(advance(glaciation, 0.055));
  EXPECT_EQ(glaciation->spikes_made, 5u);
  EXPECT_EQ(models().size(), 5u);
  // At 1.055 s about a hundred ticks have passed, but the direction table has 25 entries, so the
  // count must stop there.
  EXPECT_TRUE(advance(glaciation, 1.0));
  EXPECT_EQ(glaciation->spikes_made, 25u);
  EXPECT_EQ(models().size(), 25u);
  EXPECT_TRUE(advance(glaciation, 0.1));
  EXPECT_EQ(models().size(), 25u);
  // The spikes stand along the table, the top one twice as tall as the flat.
  const auto spikes = models();
  EXPECT_EQ(spikes[0]->align_to_axis, 1);
  EXPECT_FLOAT_EQ(spikes[0]->channels.scale.a[1], 24.0f * 0.5f);
  EXPECT_FLOAT_EQ(spikes[24]->channels.scale.a[1], 12.0f * 0.5f);
  EXPECT_EQ(spikes[24]->end_data, 8u);  // ⌊17 × 0.5⌋
  for (int n : {0, 7, 24}) {
    const D3DXVECTOR3& u = GlaciationSpikeDirections()[n];
    EXPECT_FLOAT_EQ(spikes[n]->axis[0], u.x);
    EXPECT_FLOAT_EQ(spikes[n]->axis[2], u.z);
  }
  // Only advance has run this glaciation, so the test deletes it itself. The spikes are effects of
  // their own in the table.
  delete glaciation;
}

TEST_F(Glaciation, ClosesWithFourSoundsOnlyWhenAll25SpikesStandAtTheEnd) {
  const struct {
    const char* name;
    // With one spike per 0.01 s all 25 stand by 0.25 s, well before 1.3 s, while at 0.1 s only
    // about ten do and the closing sounds are left out.
    double duration;
    size_t closings;
  } cases[] = {{"all spikes before T", 1.3, 1}, {"the 25th spike after T", 0.1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearEffects();
    sounds.clear();
    auto* glaciation = new CGlaciation(D3DXVECTOR3(0, 0, 0), 0, c.duration, 0.0, 0.5f);
    EXPECT_EQ(played("ef376"), 1u);
    EXPECT_EQ(played("ef051"), 1u);
    const int steps = frames_until_gone(glaciation, 0.02, 1000);
    // The effect lives 1.9 s past its duration: 3.2 / 0.02 = 160 frames for the first case and 100
    // for the second, give or take one for the summed steps.
    EXPECT_NEAR(steps, (c.duration + 1.9) / 0.02, 1.0);
    for (const char* name : {"ef095", "ef806", "ef803"}) EXPECT_EQ(played(name), c.closings) << name;
    // "ef376" belongs to the opening and to the closing, so one playing is always expected here.
    EXPECT_EQ(played("ef376"), 1u + c.closings);
  }
}

TEST_F(Glaciation, BoundsGrowToTwelveTimesTheSizeOrStayAtOneHundredUntilTheEnd) {
  const struct {
    float size;
    // Below size 1 the half-width grows from 0 to 12 × size, as 0.9 gives 10.8. From size 1 on it
    // is a fixed 100 that no longer depends on the size.
    float start, grown;  // half-widths at the start and from 15 % of T on
  } cases[] = {{0.5f, 0.0f, 6.0f}, {0.9f, 0.0f, 10.8f}, {1.0f, 100.0f, 100.0f}, {3.0f, 100.0f, 100.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ClearEffects();
    auto* glaciation = new CGlaciation(D3DXVECTOR3(1, 2, 3), 0, 1.0, 0.0, c.size);
    advance(glaciation, 0.0);
    auto rect = bounds_of(glaciation);
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_NEAR(rect[0].right - rect[0].left, 2.0f * c.start, 1e-4f);
    // With T = 1 s the growth is over at 0.15 s, so 0.2 s shows the full width.
    advance(glaciation, 0.2);
    rect = bounds_of(glaciation);
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_NEAR(rect[0].right - rect[0].left, 2.0f * c.grown, 1e-3f);
    EXPECT_NEAR((rect[0].right + rect[0].left) / 2, 1.0f, 1e-4f);
    // The clock is now at 1.05 s, past T, and the effect gives no bounds although it keeps
    // running.
    advance(glaciation, 0.85);
    EXPECT_TRUE(bounds_of(glaciation).empty());
    // The quad outlives its lifetime: the effect goes on to T + 1.9 s.
    EXPECT_TRUE(advance(glaciation, 1.0));
    // At 3.05 s the clock has passed 1 + 1.9 = 2.9 s, so this update reports the end; the one
    // before, at 2.05 s, still had to go on.
    EXPECT_FALSE(advance(glaciation, 1.0));
    delete glaciation;
  }
}

TEST_F(Glaciation, EverySpikeShattersOnceAndTinySpikesThrowNoShards) {
  const struct {
    float size;
    // All 25 spikes stand before the 0.6 s are over, so two each make 50. A count of 25 or 100
    // would mean a spike skipped or shattered twice.
    size_t afterimages;  // two per shatter with a shard size
  } cases[] = {{0.5f, 50}, {0.05f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ClearEffects();
    trace.clear();
    auto* glaciation = new CGlaciation(D3DXVECTOR3(0, 0, 0), 0, 0.6, 0.0, c.size);
    frames_until_gone(glaciation, 0.02, 1000);
    EXPECT_TRUE(models().empty());
    EXPECT_EQ(of_class("CBBAfter"), c.afterimages);
    // At least 300 triangles, twelve for each spike. Tiny spikes must reach that too, although
    // they throw no shards.
    EXPECT_GT(of_class("CTriangle"), 25u * 12u - 1u);
  }
}

TEST_F(Glaciation, AStartDelayHoldsTheSpikesAndTheSounds) {
  auto* glaciation = new CGlaciation(D3DXVECTOR3(0, 0, 0), 0, 1.3, 0.5, 0.5f);
  // A start delay is kept as a negative clock, and nothing may happen until it reaches 0.
  EXPECT_DOUBLE_EQ(glaciation->elapsed, -0.5);
  frames.step(0.0);
  frames.step(0.4);
  EXPECT_EQ(glaciation->spikes_made, 0u);
  EXPECT_EQ(played("ef376"), 0u);
  // The step that ends the delay starts the effect at 0; the next grows.
  frames.step(0.15);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef376", "ef051"}));
  // The previous step went 0.05 s past the end of the delay, but that rest is dropped. Had it been
  // kept, the clock would read 0.1 s now and ten spikes would stand.
  frames.step(0.05);
  EXPECT_EQ(glaciation->spikes_made, 5u);
}

TEST_F(Glaciation, EachSpikeDrawsTwelveAndEachGustEight) {
  auto* glaciation = new CGlaciation(D3DXVECTOR3(0, 0, 0), 0, 1.3, 0.0, 0.5f);
  advance(glaciation, 0.0);
  effect_test::draw_counter_t draws;
  // Past the first gust tick (0.1) and the spike ticks up to 0.1.
  advance(glaciation, 0.105);
  // A gust makes two "wind_00" items, so half their number is the number of gusts.
  const int64_t gusts = static_cast<int64_t>(showing("wind_00").size()) / 2;
  EXPECT_EQ(gusts, 1);
  // At 0.105 s ten spikes and one gust have come: 10 × 12 + 8 = 128 draws.
  EXPECT_EQ(draws.draws(), 12 * static_cast<int64_t>(glaciation->spikes_made) + 8 * gusts);
  // Gusts stop once the time before the step reaches 0.6 s.
  advance(glaciation, 0.5);
  trace.clear();
  // This step begins at 0.605 s, past the 0.6 s limit. The trace is cleared first so that gusts of
  // the step before do not count.
  advance(glaciation, 0.1);
  EXPECT_TRUE(showing("wind_00").empty());
  delete glaciation;
}

TEST_F(Glaciation, TheIceGlintIsAStarAndARingWithAThirdOfTheAlpha) {
  effect_test::draw_counter_t draws;
  CBillboard* ring = SpawnIceCross(D3DXVECTOR3(1, 2, 3), 0xFF6464C8u, 2.0f, 0.7853982f, 1.5, 0.25);
  // The glint is fixed by its arguments alone, so calling it must not disturb the draws of
  // whatever comes after.
  EXPECT_EQ(draws.draws(), 0);
  ASSERT_NE(ring, nullptr);
  const auto stars = showing("cross_01");
  const auto rings = showing("circle_01");
  ASSERT_EQ(stars.size(), 1u);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(stars[0].params.size[0], 0.0f);
  EXPECT_FLOAT_EQ(stars[0].params.rotation, 0.7853982f);
  EXPECT_EQ(stars[0].size.ease, EaseSineBump);
  EXPECT_EQ(stars[0].size.a[0], 2.0f);
  EXPECT_EQ(stars[0].params.colour, 0xFF6464C8u);
  // The alpha is divided by three and the colour kept: 0xFF / 3 = 0x55.
  EXPECT_EQ(rings[0].params.colour, 0x556464C8u);
  EXPECT_FLOAT_EQ(rings[0].params.size[0], 0.6f);
  EXPECT_FLOAT_EQ(rings[0].size.a[0], 0.8f);
  EXPECT_EQ(rings[0].params.rotation, 0.0f);
  for (const auto& item : {stars[0], rings[0]}) {
    EXPECT_EQ(item.pass, 5);
    EXPECT_DOUBLE_EQ(item.start_delay, 0.25);
    EXPECT_FLOAT_EQ(item.opacity.a[0], 0.1f);
    EXPECT_FLOAT_EQ(item.opacity.b[0], 0.6f);
  }
  EXPECT_EQ(ring->depth_test, 0);
}

TEST_F(Glaciation, AnIceBurstIsOneUprightSpikeWithItsFootAndFourSounds) {
  const D3DXVECTOR3 p(2, 0, -1);
  // Taken before the spawn, so that the replay starts from the same engine state and yields the
  // same draws in the same order.
  auto replay = replay_from_here();
  effect_test::draw_counter_t draws;
  CEffectModel* spike = SpawnIceBurst(p, 0.5f);
  ASSERT_NE(spike, nullptr);
  // The spike's three, two gusts of two rings (two draws each and three per
  // ring), two glow heights, then the glint's height, lifetime and size.
  EXPECT_EQ(draws.draws(), 3 + 2 * (2 + 2 * 3) + 2 + 3);
  EXPECT_DOUBLE_EQ(spike->lifetime, 0.8);
  EXPECT_EQ(spike->end_data, 34u);
  EXPECT_FLOAT_EQ(spike->base.scale[0], 2.0f);
  EXPECT_FLOAT_EQ(spike->channels.scale.a[1], 12.0f);
  EXPECT_EQ(spike->axis[1], 1.0f);
  EXPECT_EQ(showing("wind_00").size(), 4u);
  const auto balls = showing("ball_02");
  ASSERT_EQ(balls.size(), 3u);
  EXPECT_FLOAT_EQ(balls[0].params.size[0], 2.4f);
  EXPECT_EQ(balls[0].params.colour, 0x406464C8u);
  EXPECT_EQ(balls[1].params.colour, 0xA0643296u);
  EXPECT_EQ(balls[2].params.colour, 0xA03232C8u);
  // Skips the 3 + 16 = 19 draws of the spike and the gusts, so the next two are those of the glow
  // heights. Both glows lie between the foot and the spike's full height of 12.
  for (int i = 0; i < 3 + 2 * (2 + 2 * 3); ++i) replay.w();
  EXPECT_FLOAT_EQ(balls[1].params.position[1], replay.r() * 12.0f);
  EXPECT_FLOAT_EQ(balls[2].params.position[1], replay.r() * 12.0f);
  // The second "ef376" comes within 0.05 s of the first: the name claim
  // drops it.
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef376", "ef051", "ef095"}));
}

TEST_F(Glaciation, TheTripleBurstIsABigSpikeBetweenTwoSmallOnes) {
  SpawnIceBurstTriple(D3DXVECTOR3(0, 0, 0));
  const auto spikes = models();
  ASSERT_EQ(spikes.size(), 3u);
  // The big spike is made first, at the position itself, and the small ones after it at 2.5 to
  // either side.
  const float xs[3] = {0.0f, -2.5f, 2.5f}, widths[3] = {2.4f, 1.6f, 1.6f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(spikes[i]->base.position[0], xs[i]);
    EXPECT_FLOAT_EQ(spikes[i]->base.scale[0], widths[i]);
  }
}

TEST_F(Glaciation, TheFactoryRowsMakeGlaciations) {
  EffectRequest request;
  request.position[0] = 4;
  request.position[2] = 6;
  request.size = 0.5f;
  const struct {
    int32_t id;
    // The request asks for z = 6 and size 0.5. The first three ids stand one unit nearer on z, 563
    // stays in place, and 101 comes out at 0.065 instead of the requested size.
    float z, size;
    double duration;
  } cases[] = {{101, 5, 0.065f, 1.3}, {146, 5, 0.5f, 1.3}, {147, 5, 0.5f, 1.3}, {563, 6, 0.5f, 0.6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    const auto made = create<CGlaciation>(request, c.id);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FLOAT_EQ(made[0]->position.z, c.z);
    EXPECT_FLOAT_EQ(made[0]->size, c.size);
    EXPECT_DOUBLE_EQ(made[0]->duration, c.duration);
  }
  ClearEffects();
  request.effect_id = 487;
  ASSERT_TRUE(EffectIdLive(487));
  // Id 487 gives the triple burst, not a CGlaciation, so it is recognised by its three spikes in
  // the freshly cleared table.
  DropEffectResult(CreateEffect(request));
  EXPECT_EQ(models().size(), 3u);
}

}  // namespace glaciation_test
