// The uppercut: its streak count and end, the program-wide rainbow cursors
// across uppercuts, its rows through the factory and the enchanting rows that
// hand back their enchant.
#include "effect/catalogue/uppercut/uppercut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "../combo/glow_fixture.h"
#include "effect/catalogue/combo/combo.h"
#include "effect/catalogue/heal/heal.h"
#include "effect/factory/effect_factory.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/smoke/smoke.h"

namespace uppercut_test {

using efEffect::CUpper;
using efEffect::kUppercutRainbow;

// Builds uppercuts directly or through the factory, moves the frame clock by hand, then reads the
// traced items, the effect table and the recorded sounds. The rainbow cursors outlive a single
// effect, so SetUp returns them to zero for each test, and a test that needs other values sets
// them before its first uppercut. Tests that loop over requests clear the effects between rounds,
// because the effects are looked up by type and a leftover would be counted with the new ones.
class Uppercut : public glow_test::glow_fixture_t {
 protected:
  void SetUp() override {
    glow_fixture_t::SetUp();
    efEffect::UppercutRainbow() = {};
  }
  std::vector<uint32_t> streak_colours() {
    std::vector<uint32_t> colours;
    for (const auto& item : items_of("ball_02")) colours.push_back(item.params.colour);
    return colours;
  }
};

TEST_F(Uppercut, ItMakesSixtyStreaksAtMostAndEndsInTheStepOfTheLast) {
  auto* upper = new CUpper(D3DXVECTOR3(1, 2, 3), 0xC8FFFFFFu, 1.0f, false, 5, 2.0f);
  // A step of zero length comes first, so the 0.2 s that follow are counted from an age of zero.
  frames.step(0.0);
  frames.step(0.2);  // 40 streaks, 4 rings
  ASSERT_TRUE(live(upper));
  // The streaks come every 0.005 s, so 0.2 s gives 40; four rings in the same time means one per
  // 0.05 s.
  EXPECT_EQ(upper->made, 40);
  EXPECT_EQ(items_of("ball_02").size(), 40u);
  EXPECT_EQ(in_table<CEffectModel>().size(), 4u);
  frames.step(1.0);  // 200 ticks due; the 60th streak ends it in this step
  EXPECT_FALSE(live(upper));
  const auto streaks = items_of("ball_02");
  // Only 20 of the 200 ticks due are used, as 40 + 20 reaches the limit. The streaks stay in the
  // trace after their uppercut has gone, so they can still be counted here.
  ASSERT_EQ(streaks.size(), 60u);
  for (const auto& s : streaks) {
    EXPECT_EQ(s.params.colour, 0xC8FFFFFFu);
    EXPECT_EQ(s.pass, 5);
    EXPECT_EQ(s.lifetime, CUpper::kItemLife);
    EXPECT_FLOAT_EQ(s.params.position[1], 2.0f);
  }
}

TEST_F(Uppercut, BlackInPassFiveWalksTheRainbowAcrossUppercuts) {
  // Starting away from zero, with a different value for each cursor, shows that rings and streaks
  // advance separately.
  efEffect::UppercutRainbow() = {3, 5};
  new CUpper(D3DXVECTOR3(0, 0, 0), 0xC8000000u, 1.0f, false, 5, 1.0f);
  new CUpper(D3DXVECTOR3(0, 0, 0), 0xC8000000u, 1.0f, false, 5, 1.0f);
  frames.step(0.0);
  frames.step(0.05);  // a ring and ten streaks each
  const auto streaks = streak_colours();
  ASSERT_EQ(streaks.size(), 20u);
  // Twenty streaks run through the seven colours more than twice: i = 0 takes entry 5, i = 1 entry
  // 6, i = 2 wraps to entry 0. One unbroken sequence over both uppercuts is what proves that they
  // share the cursor.
  for (size_t i = 0; i < streaks.size(); ++i)
    EXPECT_EQ(streaks[i], 0xC8000000u | kUppercutRainbow[(5 + i) % 7]) << i;
  std::vector<uint32_t> rings;
  for (const CEffectModel* ring : in_table<CEffectModel>()) {
    // A rainbow ring starts with an alpha of zero, and only its last colour carries the rainbow
    // entry.
    EXPECT_EQ(ring->base.first_colour >> 24, 0u);
    rings.push_back(ring->base.last_colour);
  }
  // Both lists are sorted, so the check does not depend on which ring comes first in the table.
  std::sort(rings.begin(), rings.end());
  std::vector<uint32_t> expected{0xA0000000u | kUppercutRainbow[3], 0xA0000000u | kUppercutRainbow[4]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rings, expected);
  // The ring cursor moved once per uppercut, 3 + 2 = 5, while the streak cursor moved twenty
  // times, 25 % 7 = 4.
  EXPECT_EQ(efEffect::UppercutRainbow().ring, 5u);
  EXPECT_EQ(efEffect::UppercutRainbow().streak, (5u + 20u) % 7u);
}

TEST_F(Uppercut, OnlyBlackInPassFiveTakesTheRainbow) {
  // The first uppercut is black but in pass 2, the second is in pass 5 but not black, so each one
  // misses one of the two conditions. In 0.01 s each makes two streaks in its own colour.
  new CUpper(D3DXVECTOR3(0, 0, 0), 0xC8000000u, 1.0f, false, 2, 1.0f);
  new CUpper(D3DXVECTOR3(0, 0, 0), 0xC8C83232u, 1.0f, false, 5, 1.0f);
  frames.step(0.0);
  frames.step(0.01);
  std::vector<uint32_t> colours = streak_colours();
  std::sort(colours.begin(), colours.end());
  EXPECT_EQ(colours, (std::vector<uint32_t>{0xC8000000u, 0xC8000000u, 0xC8C83232u, 0xC8C83232u}));
  // The cursor must also stay where SetUp put it, since a move here would shift the colours of a
  // later rainbow uppercut.
  EXPECT_EQ(efEffect::UppercutRainbow().streak, 0u);
}

TEST_F(Uppercut, ASpeedOfZeroOrNotFiniteCountsAsOneAndSoundsPlayWhenAsked) {
  for (const float k : {0.0f, std::numeric_limits<float>::quiet_NaN(), 2.5f}) {
    auto* upper = new CUpper(D3DXVECTOR3(0, 0, 0), 0xC8FFFFFFu, k, false, 5, 1.0f);
    // NaN compares unequal to 2.5, so it falls on the 1.0 side of this expectation together with
    // zero.
    EXPECT_FLOAT_EQ(upper->speed, k == 2.5f ? 2.5f : 1.0f);
  }
  // The three uppercuts above were made with the sound flag off, so the names found below can come
  // only from the fourth.
  EXPECT_TRUE(sounds.names().empty());
  new CUpper(D3DXVECTOR3(0, 0, 0), 0xC8FFFFFFu, 1.0f, true, 5, 1.0f);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef064", "ef109", "ef802"}));
}

TEST_F(Uppercut, TheRowsMakeTheirUppercuts) {
  const struct {
    int32_t id;
    float parameter2;
    uint32_t colour;
    int32_t pass;
    size_t count;
  } rows[] = {
      {41, 0, 0xC8C85032u, 5, 1},  {44, 0, 0xC83232C8u, 5, 1},  {85, 0, 0xC8000000u, 5, 1},
      {86, 0, 0xC8000000u, 2, 1},  {45, 0, 0xC8FFFFFFu, 5, 1},  {148, 0, 0xC8FFFFFFu, 5, 1},
      {638, 0, 0xC832C832u, 5, 1}, {639, 0, 0xC8C83232u, 2, 1}, {350, 0, 0xC8C83232u, 5, 1},
      {353, 0, 0xC864F064u, 5, 1}, {354, 0, 0xC83232C8u, 5, 1}, {352, 1.0f, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    ClearEffects();
    EffectRequest request;
    request.position[0] = 4.0f;
    request.size = 1.5f;
    // The parameter is a raw word, so the number has to be stored through of_float for the row to
    // read it as a float.
    request.parameter2 = effect_word_t::of_float(row.parameter2);
    const auto uppers = create<CUpper>(request, row.id);
    ASSERT_EQ(uppers.size(), row.count);
    // Row 352 with a parameter2 of 1 makes no uppercut, so uppers[0] must not be touched.
    if (row.count == 0) continue;
    EXPECT_EQ(uppers[0]->colour, row.colour);
    EXPECT_EQ(uppers[0]->pass, row.pass);
    EXPECT_FLOAT_EQ(uppers[0]->size, 1.5f);
    EXPECT_FLOAT_EQ(uppers[0]->position.x, 4.0f);
  }
}

TEST_F(Uppercut, ThePairWithSmokeMakesTwoUppercutsAndTwoCloudsOfTwiceTheSize) {
  EffectRequest request;
  request.size = 1.5f;
  const auto uppers = create<CUpper>(request, 458);
  ASSERT_EQ(uppers.size(), 2u);
  std::vector<uint32_t> colours{uppers[0]->colour, uppers[1]->colour};
  std::sort(colours.begin(), colours.end());
  EXPECT_EQ(colours, (std::vector<uint32_t>{0xC8C83232u, 0xC8C85032u}));
  // Two uppercuts are made, yet the three names appear just once.
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef064", "ef109", "ef802"}));
  const auto clouds = in_table<efEffect::CSmoke>();
  ASSERT_EQ(clouds.size(), 2u);
  for (const efEffect::CSmoke* cloud : clouds) {
    // The end radius is twice the request's 1.5, and the cloud sits at half of that size, 0.75.
    EXPECT_FLOAT_EQ(cloud->end_radius, 3.0f);
    EXPECT_FLOAT_EQ(cloud->position.y, 0.75f);
  }
}

TEST_F(Uppercut, TheTripleStartsItsPairsThreeTenthsApart) {
  const auto uppers = create<CUpper>(EffectRequest{}, 460);
  ASSERT_EQ(uppers.size(), 6u);
  std::vector<double> delays;
  for (const CUpper* u : uppers) {
    EXPECT_EQ(u->pass, 2);
    // A delayed effect starts with a negative age, so the sign is turned to get its delay: an
    // elapsed of -0.3 means it waits 0.3 s.
    delays.push_back(-u->elapsed);
  }
  std::sort(delays.begin(), delays.end());
  const std::vector<double> expected{0.0, 0.0, 0.3, 0.3, 0.6, 0.6};
  for (size_t i = 0; i < delays.size(); ++i) EXPECT_NEAR(delays[i], expected[i], 1e-12);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef026", "ef098"}));
}

TEST_F(Uppercut, TheRequestEnchantReturnsItsEnchantWithOrWithoutTheUppercut) {
  for (const float p2 : {0.0f, 1.0f}) {
    SCOPED_TRACE(p2);
    ClearEffects();
    EffectRequest request;
    request.effect_id = 372;
    request.size = 1.5f;
    request.parameter2 = effect_word_t::of_float(p2);
    request.parameter3 = effect_word_t::of_float(2.0f);
    // The factory hands the enchant back to the caller, who must release it with DropEffectResult
    // once its fields have been read.
    auto* enchant = dynamic_cast<efEffect::CEffectEnchant*>(CreateEffect(request));
    ASSERT_NE(enchant, nullptr);
    EXPECT_TRUE(enchant->registered());
    EXPECT_FLOAT_EQ(enchant->size, 3.0f);
    EXPECT_EQ(enchant->enchant_colour, 0x64000000u);
    const auto uppers = in_table<CUpper>();
    // A parameter2 of zero adds the uppercut and 1 leaves it out; the enchant is returned both
    // times. The uppercut's speed is the 2.0 given as parameter3.
    ASSERT_EQ(uppers.size(), p2 == 0.0f ? 1u : 0u);
    if (!uppers.empty()) {
      EXPECT_FLOAT_EQ(uppers[0]->speed, 2.0f);
      EXPECT_EQ(uppers[0]->colour, 0xC8000000u);
    }
    DropEffectResult(enchant);
  }
}

TEST_F(Uppercut, TheTypedEnchantPairsAComboAndAnUppercutByType) {
  const struct {
    int32_t type;
    uint32_t main, second;
  } cases[] = {{1, 0xC8C86432u, 0x78C83232u},
               {4, 0xC8969632u, 0x78502814u},
               {7, 0xC86464C8u, 0x783232C8u},
               {-3, 0xC832C832u, 0x78145014u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ClearEffects();
    EffectRequest request;
    request.effect_id = 653;
    request.size = 6.0f;
    request.parameter1 = c.type;
    auto* enchant = dynamic_cast<efEffect::CEffectEnchant*>(CreateEffect(request));
    ASSERT_NE(enchant, nullptr);
    // The colour is kept and the alpha drops from 200 to 100: 0xC8C86432 becomes 0x64C86432 for
    // type 1.
    const uint32_t half = 0x64000000u | (c.main & 0x00FFFFFFu);
    EXPECT_EQ(enchant->enchant_colour, half);
    // The returned enchant belongs to the ordinary time group, while the combo and the uppercut
    // made along with it belong to the spawned group.
    EXPECT_EQ(enchant->time_mask, kEffectGroupOrdinary);
    const auto combos = in_table<efEffect::CCombo>();
    const auto uppers = in_table<CUpper>();
    ASSERT_EQ(combos.size(), 1u);
    ASSERT_EQ(uppers.size(), 1u);
    EXPECT_EQ(combos[0]->ring_colour, half);
    EXPECT_EQ(combos[0]->streak_colour, c.second);
    EXPECT_EQ(combos[0]->time_mask, kEffectGroupSpawned);
    EXPECT_EQ(uppers[0]->colour, c.main);
    EXPECT_FLOAT_EQ(uppers[0]->speed, 2.0f);
    EXPECT_EQ(uppers[0]->time_mask, kEffectGroupSpawned);
    DropEffectResult(enchant);
  }
}

}  // namespace uppercut_test
