// Shear hits: the ids bound; the hit's five sounds before its first update
// and its flashes and spray in that update; the big impact's scaling; how
// far the sprites of the impact and the explosion march.
#include "effect/catalogue/shear_hits/shear_hits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/smoke/concentrate.h"
#include "effect/smoke/explode.h"

namespace shear_hits_test {

using efEffect::CConcentrate;
using efEffect::CExplode;
using efEffect::CShearHit;

// Drives the shear hit, the impact and the explosion, and reads what they leave in the trace, the
// effect table and the sound list. The fixture mounts the extra pictures after the base set-up,
// because the mount needs its home directory. impact() gathers one spawn into a value, so that a
// small and a big impact can be compared after the effects of the first are gone. That comparison
// rests on both spawns starting from the same engine seed.
class ShearHits : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "shear.pak",
        {"recite_0", "explo_00", "explo_16", "shine_00", "hit2", "spark_ball", "ball_05"}));
  }
  // What an impact made, after a seeded spawn.
  struct impact_t {
    std::vector<test_support::traced_item_t> items;
    std::vector<uint32_t> lights;    // their colours
    std::vector<D3DXVECTOR2> puffs;  // piece size, end radius
    std::vector<std::string> sounds;
  };
  // Clears the effects, trace and sounds, so nothing from an earlier spawn is counted, then
  // reseeds the engine right before spawning. Two calls with different `big` therefore draw the
  // same random numbers, and differences between the results come from the flag.
  impact_t impact(uint8_t big) {
    ClearEffects();
    trace.clear();
    sounds.clear();
    effect_test::seed_engine(5, 6, 7, 8);
    SpawnShearImpact(kAt, big, 2.0f);
    impact_t made{trace.items(), {}, {}, sounds.names()};
    // Lights and puffs are read from the effect table, while the sprites come from the trace.
    // Colours and sizes are copied out because the next call clears these effects.
    for (const CConcentrate* light : in_table<CConcentrate>()) made.lights.push_back(light->colour);
    for (const CExplode* puff : in_table<CExplode>())
      made.puffs.push_back(D3DXVECTOR2(puff->piece_size, puff->end_radius));
    return made;
  }
  static std::vector<test_support::traced_item_t> of(const impact_t& made, const char* name) {
    std::vector<test_support::traced_item_t> found;
    for (const auto& item : made.items)
      if (picture(item) == name) found.push_back(item);
    return found;
  }
  static inline const D3DXVECTOR3 kAt{1.0f, 2.0f, 3.0f};
};

TEST_F(ShearHits, EveryShearIdIsLive) {
  for (const int32_t id : {186, 465, 187, 277, 386, 666}) EXPECT_TRUE(EffectIdLive(id)) << id;
}

TEST_F(ShearHits, PlaysItsFiveSoundsWhenMadeAndFlashesInItsOnlyUpdate) {
  auto* hit = new CShearHit(kAt, D3DXVECTOR3(1.0f, 0.0f, 0.0f), 2.0f);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef073", "ef060", "ef061", "ef704", "ef803"}));
  // The constructor plays the sounds but draws nothing; the flashes wait for the update below.
  EXPECT_EQ(traced("recite_0"), 0u);
  // A step of zero length is enough to run the single update, after which the hit is gone.
  frames.step(0.0);
  EXPECT_FALSE(live(hit));
  const auto flashes = showing("recite_0");
  ASSERT_EQ(flashes.size(), 3u);
  const float end_sizes[] = {15.0f, 24.0f, 24.0f};
  const int32_t passes[] = {5, 5, 6};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(flashes[i].size.a[0], end_sizes[i]) << i;
    EXPECT_EQ(flashes[i].pass, passes[i]) << i;
  }
  EXPECT_FLOAT_EQ(flashes[1].params.uv[0], 0.0f);
  EXPECT_FLOAT_EQ(flashes[1].params.uv[1], 0.5f);
  EXPECT_EQ(traced("ball_03"), 24u);
  // Still five names, so the update added no sounds of its own.
  EXPECT_EQ(sounds.names().size(), 5u);
}

TEST_F(ShearHits, BigImpactScalesShinePrimitivesSpritesAndPuffsAndAddsALightButNotTheCircles) {
  const impact_t small = impact(0);
  const impact_t big = impact(1);
  ASSERT_EQ(small.lights.size(), 1u);
  ASSERT_EQ(big.lights.size(), 2u);
  // The small impact has one light; the big one keeps a light at index 0 and adds this one at
  // index 1.
  EXPECT_EQ(big.lights[1], 0x78C86432u);
  ASSERT_EQ(small.puffs.size(), 3u);
  ASSERT_EQ(big.puffs.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(big.puffs[i].x, 1.2f * small.puffs[i].x);
    // The end radius is checked against the spawn scale of 2, so it is 1.2 * 2 = 2.4 for the big
    // impact.
    EXPECT_FLOAT_EQ(big.puffs[i].y, 1.2f * 2.0f);
  }
  // Same draws in both: every random size scales alike.
  for (const char* name : {"shine_00", "explo_16"}) {
    const auto a = of(small, name), b = of(big, name);
    ASSERT_EQ(a.size(), b.size()) << name;
    // Without this an empty list on both sides would pass the loop below unnoticed.
    ASSERT_FALSE(a.empty()) << name;
    // Start and end size are added and compared as one number. If both grow by 1.2, so does their
    // sum, whichever of the two is zero.
    for (size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(b[i].size.a[0] + b[i].params.size[0], 1.2f * (a[i].size.a[0] + a[i].params.size[0]), 1e-4f)
          << name << " " << i;
  }
  // The hit2 items: the first burst's keep their sizes, the streaks' grow.
  const auto hits_small = of(small, "hit2"), hits_big = of(big, "hit2");
  // Trace order matters here: items 0 to 11 belong to the first burst and 12 to 27 to the streaks,
  // and the two groups are checked by index.
  ASSERT_EQ(hits_small.size(), 12u + 16u);
  ASSERT_EQ(hits_big.size(), hits_small.size());
  for (size_t i = 0; i < 12; ++i)
    EXPECT_FLOAT_EQ(hits_big[i].params.size[1], hits_small[i].params.size[1]) << i;
  // The streaks are only required to differ in length, with no fixed factor expected.
  for (size_t i = 12; i < hits_small.size(); ++i)
    EXPECT_NE(hits_big[i].params.size[1] + hits_big[i].size.a[1],
              hits_small[i].params.size[1] + hits_small[i].size.a[1])
        << i;
  for (const char* name : {"circle_11", "circle_04"}) {
    const auto a = of(small, name), b = of(big, name);
    ASSERT_EQ(a.size(), b.size()) << name;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_FLOAT_EQ(a[i].size.a[0], b[i].size.a[0]) << name;
  }
  EXPECT_EQ(big.sounds, small.sounds);
  EXPECT_EQ(big.sounds.size(), 7u);
}

TEST_F(ShearHits, SpritesMarchOneEverySixThousandthsToNineteenTwentiethsOfTheirReach) {
  const struct {
    bool explosion;
    float reach;
  } cases[] = {{false, 0.5f}, {true, 0.8f}};
  for (const auto& c : cases) {
    trace.clear();
    const float s = 2.0f;
    if (c.explosion)
      SpawnShearExplosion(kAt, s);
    else
      SpawnShearImpact(kAt, 0, s);
    const auto sprites = showing("explo_16");
    // Two sheets at each of 20 steps give 40 sprites, so sprites 2n and 2n + 1 share step n.
    ASSERT_EQ(sprites.size(), 40u);  // two sheets each
    for (size_t i = 0; i < sprites.size(); ++i) {
      const size_t step = i / 2;
      const D3DXVECTOR3 at(sprites[i].params.position[0], sprites[i].params.position[1],
                           sprites[i].params.position[2]);
      const D3DXVECTOR3 off = at - kAt;
      // The march stops one step short of the reach. For the impact at scale 2 the reach is 1.0,
      // and step 19 lies at 19 * 0.5 * 2 / 20 = 0.95, with a delay of 0.114 s.
      EXPECT_NEAR(D3DXVec3Length(&off), step * c.reach * s / 20.0f, 1e-4f) << i;
      EXPECT_NEAR(sprites[i].start_delay, 0.006 * step, 1e-12) << i;
    }
  }
}

}  // namespace shear_hits_test
