// The enchant pieces: the streak's program-wide colour cycle, the endless
// emitter and its deletion by a caller that keeps nothing, the flash's
// easing and rows, the gather's kind colours and the growing ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "effect/catalogue/heal/heal.h"
#include "effect/factory/effect_factory.h"
#include "effect/render/primitive.h"
#include "effect/smoke/concentrate.h"
#include "effect/tween/tweens.h"
#include "heal_fixture.h"

namespace enchant_test {

// Spawns the enchant pieces through the fixture and checks what they leave behind: traced items,
// sounds and objects in the effect table. A test reads either the newest traced item or those
// showing one picture, so the order of its spawns and clears decides what it sees. The colours
// here stand in cycle order, because the streak test finds its place in them and counts on from
// there, modulo seven.
constexpr std::array<uint32_t, 7> kCycle{0xC83232u, 0xC86432u, 0x969632u, 0x32C832u,
                                         0x5FBEFFu, 0x3232C8u, 0x643296u};

class Enchant : public heal_test::heal_fixture_t {
 protected:
  // The colour of the newest streak.
  uint32_t last_streak() {
    // Zero stands for no streak, since back() on an empty list is undefined; a spawn that made
    // nothing then fails the comparison.
    const auto streaks = showing("ball_02");
    return streaks.empty() ? 0u : streaks.back().params.colour;
  }
};

TEST_F(Enchant, AStreakOfNoColourTakesTheNextCycleColourAndKeepsItsAlpha) {
  const D3DXVECTOR3 at(0, 0, 0);
  SpawnEnchantStreak(at, 0x64000000u, 1.0f, 1.0f);
  // The cycle's place outlives a test, so it is looked up from this colour, not assumed to be the
  // start. If the colour part is 0x3232C8, i is 5, the next streak must take entry 6 and the one
  // after that wraps to entry 0.
  const uint32_t first = last_streak();
  EXPECT_EQ(first >> 24, 0x64u);
  const auto* found = std::find(kCycle.begin(), kCycle.end(), first & 0xFFFFFFu);
  ASSERT_NE(found, kCycle.end());
  const size_t i = static_cast<size_t>(found - kCycle.begin());

  SpawnEnchantStreak(at, 0xC8000000u, 1.0f, 1.0f);
  EXPECT_EQ(last_streak(), 0xC8000000u | kCycle[(i + 1) % 7]);
  // A colour of its own is kept and leaves the cycle where it was.
  SpawnEnchantStreak(at, 0x64C86432u, 1.0f, 1.0f);
  EXPECT_EQ(last_streak(), 0x64C86432u);
  SpawnEnchantStreak(at, 0u, 1.0f, 1.0f);
  // Two entries on, not three, although three streaks followed the first. The expected alpha is
  // zero because the request's was.
  EXPECT_EQ(last_streak(), kCycle[(i + 2) % 7]);
}

TEST_F(Enchant, AStreakFliesOutwardAndUpAlongItsOwnAxis) {
  fire_test::hand_over_recorder_t handed;
  SpawnEnchantStreak(D3DXVECTOR3(1, 2, 3), 0x64C86432u, 2.0f, 1.0f);
  ASSERT_EQ(handed.items().size(), 1u);
  auto* streak = dynamic_cast<CPrimitive*>(handed.items()[0]);
  ASSERT_NE(streak, nullptr);
  EXPECT_EQ(streak->align_to_axis, 1);
  EXPECT_EQ(streak->face_camera, 1);
  const auto& item = trace.items().back();
  // The item's own position is where the streak starts and the tween's a is where it ends; the
  // expected axis is worked out from these two.
  const D3DXVECTOR3 start(item.params.position[0], item.params.position[1], item.params.position[2]);
  const D3DXVECTOR3 end(item.position.a[0], item.position.a[1], item.position.a[2]);
  D3DXVECTOR3 way = end - start;
  D3DXVec3Normalize(&way, &way);
  EXPECT_NEAR(streak->axis[0], way.x, 1e-4f);
  EXPECT_NEAR(streak->axis[1], way.y, 1e-4f);
  EXPECT_NEAR(streak->axis[2], way.z, 1e-4f);
  // Out from the centre and up above the start.
  EXPECT_GT(std::hypot(end.x - 1, end.z - 3), std::hypot(start.x - 1, start.z - 3));
  EXPECT_GT(end.y, start.y);
  EXPECT_NEAR(item.params.size[1] / item.params.size[0], 2.5f, 1e-4f);
}

TEST_F(Enchant, TheEmitterNeverEndsEmitsPerTickAndIsDeletedWhenNobodyKeepsIt) {
  auto* enchant = new efEffect::CEffectEnchant(1.0f, D3DXVECTOR3(0, 0, 0), 0x64C86432u);
  EXPECT_TRUE(enchant->registered());
  EXPECT_EQ(enchant->pass_id, 5);
  frames.step(0.0);
  frames.step(0.5);  // ten ticks in one step
  EXPECT_EQ(traced("ball_02"), 10u);
  const float moved[3] = {50.0f, 0.0f, 0.0f};
  enchant->SetPosition(moved);
  frames.run(20, 0.5);
  ASSERT_TRUE(live(enchant));
  EXPECT_EQ(traced("ball_02"), 210u);
  // Streaks start a little off the centre, so the bound leaves room below the new x of 50 yet lies
  // far from the old 0.
  EXPECT_GT(showing("ball_02").back().params.position[0], 40.0f);

  DropEffectResult(enchant);
  EXPECT_FALSE(live(enchant));
}

TEST_F(Enchant, FlashEasingGrowsFastHoldsAndReturns) {
  // A quarter of the rise, 0.0375 of 0.15, already gives 0.5, the square root of 0.25. The value
  // is still full at 0.59, and 0.8 gives 0.5 on the way down to 0 at 1. A negative input gives 0.
  const std::pair<double, float> cases[] = {{-1.0, 0.0f}, {0.0, 0.0f}, {0.0375, 0.5f}, {0.15, 1.0f},
                                            {0.59, 1.0f}, {0.8, 0.5f}, {1.0, 0.0f}};
  for (const auto& [x, want] : cases) EXPECT_NEAR(EaseFlash(x), want, 1e-5f) << x;
}

TEST_F(Enchant, TheFlashMakesItsFiveRowsWithoutDepthTest) {
  fire_test::hand_over_recorder_t handed;
  SpawnEnchantFlash(D3DXVECTOR3(0, 0, 0), 0x96FF4646u, 2.0f);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 5u);
  const char* textures[] = {"cross_01", "shine_00", "shine_00", "circle_01", "ring00"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(picture(items[i]), textures[i]);
    EXPECT_EQ(items[i].size.ease, EaseFlash);
    EXPECT_EQ(handed.items()[i]->depth_test, 0);
  }
  EXPECT_FLOAT_EQ(items[1].size.a[0], 0.6f);
  EXPECT_FLOAT_EQ(items[1].size.a[1], 2.0f);
  EXPECT_FLOAT_EQ(items[2].params.rotation, -items[1].params.rotation);
  // The alpha 0x96 is 150: a third is 50, or 0x32, and the half expected of the ring below is 75,
  // or 0x4B.
  EXPECT_EQ(items[3].params.colour, 0x32FF4646u);  // a third of the alpha
  EXPECT_EQ(items[4].params.colour, 0x4BFFFFFFu);  // white, half the alpha
  EXPECT_DOUBLE_EQ(items[4].start_delay, 0.05);
  EXPECT_FLOAT_EQ(items[4].opacity.a[0], 0.3f);
  EXPECT_EQ(played("ef906"), 1u);
}

TEST_F(Enchant, TheGatherColoursByKindWithWhiteForAnyOther) {
  const std::pair<int32_t, uint32_t> cases[] = {
      {0, 0xC8FFFFFFu}, {7, 0xC8FFFFFFu}, {-1, 0xC8FFFFFFu}, {1, 0x64C85050u}, {6, 0x64C86432u}};
  for (const auto& [kind, colour] : cases) {
    SCOPED_TRACE(kind);
    ClearEffects();
    trace.clear();
    sounds.clear();
    SpawnEnchantGather(D3DXVECTOR3(0, 0, 0), kind);
    const auto rings = showing("circle_04");
    ASSERT_EQ(rings.size(), 6u);
    for (size_t i = 0; i < rings.size(); ++i) {
      EXPECT_EQ(rings[i].params.colour, colour);
      // Integer division pairs the rings: 0 and 1 start at once, 2 and 3 after 0.06 s, 4 and 5
      // after 0.12 s.
      EXPECT_NEAR(rings[i].start_delay, 0.06 * static_cast<double>(i / 2), 1e-9);
    }
    EXPECT_EQ(in_table<efEffect::CConcentrate>().size(), 3u);
    EXPECT_EQ(in_table<efEffect::CConcentrate>().back()->colour, colour);
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef906", "ef802"}));
  }
}

TEST_F(Enchant, TheGrowingRingLiesFlatAndIsNullWhereNoManagerTakesIt) {
  CPrimitive* ring = SpawnGrowingRing(0x80FFFFFFu, 5, 0.5, D3DXVECTOR3(1, 0, 1), 1.0f, 4.0f);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->align_to_axis, 0);
  EXPECT_EQ(ring->face_camera, 0);
  EXPECT_FLOAT_EQ(ring->axis[1], 1.0f);
  const auto& item = trace.items().back();
  EXPECT_EQ(picture(item), "circle_18");
  EXPECT_FLOAT_EQ(item.size.a[0], 4.0f);
  EXPECT_EQ(item.opacity.func, TweenEnvelope);
  EXPECT_FLOAT_EQ(item.opacity.a[0], 0.0f);
  EXPECT_FLOAT_EQ(item.opacity.b[0], 0.7f);
  // No manager takes pass 16 here, so the spawner returns null, which a caller must be ready for.
  EXPECT_EQ(SpawnCircle18Primitive(D3DXVECTOR3(0, 0, 0), 0x80FFFFFFu, 16, 0.5, 1.0f, 4.0f), nullptr);
}

}  // namespace enchant_test
