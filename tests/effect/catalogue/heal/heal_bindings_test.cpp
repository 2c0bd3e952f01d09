// The heal and enchant rows are live once the catalogue is registered; the
// heal rows that hand their effect back return it registered.
#include <gtest/gtest.h>

#include "effect/base/effect_table.h"
#include "effect/catalogue/heal/heal.h"
#include "heal_fixture.h"

namespace heal_bindings_test {

class HealBindings : public heal_test::heal_fixture_t {};

TEST_F(HealBindings, TheHealAndEnchantIdsAreLive) {
  struct row_t {
    int32_t id;
    bool returns;
  };
  const row_t rows[] = {{318, false}, {319, false}, {348, true},  {349, true},  {281, true},
                        {514, false}, {515, false}, {517, false}, {518, false}, {520, false},
                        {521, false}, {523, false}, {524, false}, {177, false}, {558, false},
                        {562, false}, {407, false}, {408, false}, {669, false}, {516, false},
                        {519, false}, {522, false}, {525, false}};
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.id);
    ClearEffects();
    EXPECT_TRUE(EffectIdLive(row.id));
    EffectRequest request;
    request.effect_id = row.id;
    request.parameter2 = effect_word_t::of_float(2.0f);
    CEffect* made = CreateEffect(request);
    EXPECT_EQ(made != nullptr, row.returns);
    if (made) {
      EXPECT_TRUE(made->registered());
    }
    DropEffectResult(made);
  }
  EXPECT_GT(played("ef071"), 0u);
}

// The rows that give the spiral's own arguments build it in the table with
// their colour and a third of the request's size.
TEST_F(HealBindings, TheSpiralRowsBuildItWithTheirColourAndAThirdOfTheSize) {
  ClearEffects();
  EffectRequest request;
  request.effect_id = 519;
  request.size = 6.0f;
  EXPECT_EQ(CreateEffect(request), nullptr);
  efEffect::CHeal* heal = nullptr;
  for (CEffect* effect : effect_table.slots)
    if (auto* h = dynamic_cast<efEffect::CHeal*>(effect)) heal = h;
  ASSERT_NE(heal, nullptr);
  EXPECT_EQ(heal->heal_colour, 0xC86464C8u);
  EXPECT_FLOAT_EQ(heal->s1, 2.0f);
  EXPECT_EQ(heal->glints, 4);
  EXPECT_EQ(heal->cross, 1);
}

}  // namespace heal_bindings_test
