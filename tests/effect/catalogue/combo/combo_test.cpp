// The combo burst: its colour pairs by kind through the factory, its ticks
// (several in one step, rings to four and circles to three, the end at
// 0.4 s) and the draws of a streak.
#include "effect/catalogue/combo/combo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/meshes/mesh_effect.h"
#include "glow_fixture.h"

namespace combo_test {

using efEffect::CCombo;

// The combo is made either through the factory, to check the colours and sounds a request leads
// to, or directly, to check its timing. For timing the tests set elapsed themselves and call
// Update by hand, so no frame clock is involved and the number of ticks in a step is exact. What a
// step emitted is read from the trace, which is emptied after construction to drop the opening
// disc.
class Combo : public glow_test::glow_fixture_t {};

TEST_F(Combo, AKindPicksItsRowAndKindsPastTheTableTakeTheLastRow) {
  const struct {
    float kind;
    uint32_t ring, streak;
  } cases[] = {
      {0.0f, 0x646464C8u, 0x786464C8u},  {7.0f, 0x646464C8u, 0x786464C8u},
      {-1.0f, 0x646464C8u, 0x786464C8u}, {std::numeric_limits<float>::quiet_NaN(), 0x646464C8u, 0x786464C8u},
      {1.9f, 0x64C86432u, 0x78C83232u},  {3.0f, 0x6464FA14u, 0x78145014u},
      {6.0f, 0x64C86432u, 0x78502814u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ClearEffects();
    sounds.clear();
    EffectRequest request;
    request.position[1] = 2.0f;
    request.size = 1.5f;
    request.parameter2 = effect_word_t::of_float(c.kind);
    const auto combos = create<CCombo>(request, 331);
    ASSERT_EQ(combos.size(), 1u);
    EXPECT_EQ(combos[0]->ring_colour, c.ring);
    EXPECT_EQ(combos[0]->streak_colour, c.streak);
    EXPECT_EQ(combos[0]->time_mask, kEffectGroupSpawned);
    EXPECT_EQ(combos[0]->item_pass, 5);
    // The centre is lifted by a fixed 0.3, from 2.0 to 2.3, and the size of 1.5 does not scale it.
    EXPECT_FLOAT_EQ(combos[0]->centre.y, 2.3f);
    EXPECT_FLOAT_EQ(combos[0]->size, 1.5f);
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef802", "ef109"}));
  }
  // The spawn-group flag is cleared again: what comes next is ordinary.
  auto* after = new CCombo(1.0f, D3DXVECTOR3(0, 0, 0), 0, 0, false, 5);
  EXPECT_EQ(after->time_mask, kEffectGroupOrdinary);
}

TEST_F(Combo, TheFixedPairsAreTheRowsOfKindsOneAndTwo) {
  const float at[3] = {0, 0, 0};
  for (const auto& [id, kind] : {std::pair{178, 1}, std::pair{179, 2}}) {
    SCOPED_TRACE(id);
    ClearEffects();
    EXPECT_TRUE(EffectIdLive(id));
    // The factory returns null here even though the combo is made, so it has to be looked up in
    // the table.
    EXPECT_EQ(CreateEffectAt(id, at), nullptr);
    const auto combos = in_table<CCombo>();
    ASSERT_EQ(combos.size(), 1u);
    EXPECT_EQ(combos[0]->ring_colour, kComboKinds[kind].ring);
    EXPECT_EQ(combos[0]->streak_colour, kComboKinds[kind].streak);
  }
}

TEST_F(Combo, ItFlashesADiscWhenMadeAndEmitsEveryTickOfAStep) {
  auto* combo = new CCombo(2.0f, D3DXVECTOR3(1, 0, 3), 0x64C86432u, 0x78C83232u, false, 6);
  const auto discs = items_of("circle_02");
  ASSERT_EQ(discs.size(), 1u);
  // The disc keeps the red, green and blue of the ring colour but replaces its alpha 0x64 with
  // full 0xFF.
  EXPECT_EQ(discs[0].params.colour, 0xFFC86432u);
  EXPECT_EQ(discs[0].lifetime, 0.7);
  EXPECT_EQ(discs[0].pass, 6);
  EXPECT_FLOAT_EQ(discs[0].params.size[0], 4.0f);
  EXPECT_FLOAT_EQ(discs[0].params.position[1], 0.3f);
  // Built directly with false as its fifth argument, the combo is silent.
  EXPECT_TRUE(sounds.names().empty());

  // 0 → 0.15: seven streaks, a ring and two circles.
  trace.clear();
  // Update reads elapsed as already advanced, so it is set before the call. The streak counts fit
  // one every 0.02 s: 0.15 / 0.02 = 7.5 gives seven here, and 0.4 s gives twenty in the next test.
  combo->elapsed = 0.15;
  EXPECT_TRUE(combo->Update(0.15));
  EXPECT_EQ(items_of("effect06").size(), 7u);
  EXPECT_EQ(combo->rings_done, 1);
  EXPECT_EQ(combo->circles_done, 2);
  // The ring and the two circles each add one circle_18 band, hence 1 + 2 = 3.
  EXPECT_EQ(items_of("circle_18").size(), 3u);
  EXPECT_EQ(in_table<CEffectModel>().size(), 3u);
  for (const auto& item : trace.items()) EXPECT_EQ(item.pass, 6);
}

TEST_F(Combo, OneStepOverItsWholeTimeMakesFourRingsThreeCirclesAndEndsIt) {
  auto* combo = new CCombo(1.0f, D3DXVECTOR3(0, 0, 0), 0x64C86432u, 0x78C83232u, false, 5);
  trace.clear();
  combo->elapsed = 0.4;
  // False tells the caller that the effect is over. All outstanding ticks must be emitted in this
  // same call, since no other follows.
  EXPECT_FALSE(combo->Update(0.4));
  EXPECT_EQ(combo->rings_done, CCombo::kRingTicks);
  EXPECT_EQ(combo->circles_done, CCombo::kCircleTicks);
  EXPECT_EQ(items_of("effect06").size(), 20u);
  EXPECT_EQ(items_of("circle_18").size(), 7u);
  const auto bands = in_table<CEffectModel>();
  ASSERT_EQ(bands.size(), 7u);
  // The crowns fade from their ring colour at the bottom to nothing at the
  // top; the flat rings likewise in the streak colour.
  int crowns = 0, flat_rings = 0;
  for (const CEffectModel* band : bands) {
    EXPECT_EQ(band->base.first_colour >> 24, 0u);
    EXPECT_EQ(band->lifetime, CCombo::kUnit);
    // The alpha is scaled and rounded: 0x64 is 100, and 0.8 of it is 80, or 0x50. For the flat
    // rings 0x78 is 120, and 0.625 of it is 75, or 0x4B.
    crowns += band->base.last_colour == 0x50C86432u;      // ⌊0.8 × 100 + 0.5⌋
    flat_rings += band->base.last_colour == 0x4BC83232u;  // ⌊0.625 × 120 + 0.5⌋
  }
  EXPECT_EQ(crowns, 4);
  EXPECT_EQ(flat_rings, 3);
}

TEST_F(Combo, AStreakFliesOutAndUpFromTheRim) {
  const float s = 2.0f;
  auto* combo = new CCombo(s, D3DXVECTOR3(1, 2, 3), 0x64C86432u, 0x78C83232u, false, 5);
  trace.clear();
  // The replay starts at the seed, so the values below match only if the constructor draws nothing
  // random.
  auto e = replay();
  combo->elapsed = 0.03;
  EXPECT_TRUE(combo->Update(0.01));  // one streak, nothing else
  ASSERT_EQ(trace.items().size(), 1u);
  const auto& streak = trace.items()[0];
  // The draws follow the effect's order: lifetime, width, height, rim factor, angle, alpha, rise.
  // With every draw at 0.5 the width is 0.08, the height 2.4 and the alpha ⌊204.5⌋ = 204.
  const double lifetime = CCombo::kUnit * (0.4 + 0.2 * e.t());
  const float w = s * (0.02f + 0.04f * e.r());
  const float h = s * (0.8f + 0.8f * e.r());
  const float k = 0.7f + 0.2f * e.r();
  const float phi = 6.2831855f * e.r();
  const auto a = static_cast<uint32_t>(std::floor(255.0f * (0.6f + 0.4f * e.r()) + 0.5f));
  const float rise = (2.0f + e.r()) * s;
  EXPECT_EQ(streak.class_name, "CPrimitive");
  EXPECT_DOUBLE_EQ(streak.lifetime, lifetime);
  EXPECT_FLOAT_EQ(streak.params.size[0], w);
  EXPECT_FLOAT_EQ(streak.params.size[1], h);
  EXPECT_EQ(streak.params.colour, a << 24 | 0xC83232u);
  EXPECT_FLOAT_EQ(streak.params.position[0], 1.0f + k * s * std::cos(phi));
  EXPECT_FLOAT_EQ(streak.params.position[1], 2.3f);
  // The streak moves outward along its own angle to 1.25 times its starting distance: with k = 0.8
  // and s = 2 that is from 1.6 to 2.0.
  EXPECT_FLOAT_EQ(streak.position.a[0], 1.0f + 1.25f * k * s * std::cos(phi));
  EXPECT_FLOAT_EQ(streak.position.a[1], 2.3f + rise);
  EXPECT_FLOAT_EQ(streak.opacity.a[0], 0.2f);
  EXPECT_FLOAT_EQ(streak.opacity.b[0], 0.8f);
}

}  // namespace combo_test
